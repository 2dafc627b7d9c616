// A small program that uses nothing but the platform of its process, for
// the terminal test: a blank screen, a frame, texts at positions (one of
// them full of control bytes, which must show as glyphs), a key read with
// echo, then the exit status 0, or 1 at the end of the input.
//
//   platform_demo --list PATTERN
// lists instead the files that a directory search for the pattern finds,
// one a line (for the test of the disk images).
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform_factory.h"

namespace {

void draw_frame(prtupg::Platform& platform, int top, int left, int bottom, int right) {
  auto put = [&platform](int column, int row, uint8_t character, int count) {
    platform.console_set_cursor(column, row);
    platform.console_put_char_repeat(character, count);
  };
  put(left, top, 0xC9, 1);
  put(left + 1, top, 0xCD, right - left - 1);
  put(right, top, 0xBB, 1);
  for (int row = top + 1; row < bottom; ++row) {
    put(left, row, 0xBA, 1);
    put(right, row, 0xBA, 1);
  }
  put(left, bottom, 0xC8, 1);
  put(left + 1, bottom, 0xCD, right - left - 1);
  put(right, bottom, 0xBC, 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<prtupg::Platform> platform = prtupg::make_platform(argc > 0 ? argv[0] : nullptr);
  if (argc == 3 && std::string_view(argv[1]) == "--list") {
    for (const std::string& name : platform->find_files(argv[2])) platform->print_text(name + "\n");
    platform->exit_process(0);
  }
  platform->console_blank(0, 0, platform->console_last_row(), 79);
  draw_frame(*platform, 2, 4, 8, 40);
  platform->console_set_cursor(6, 3);
  platform->console_print("Platform demo");
  platform->console_set_cursor(6, 4);
  platform->console_print("Bytes: \x01\x1b[2J\x7f\xe1");
  platform->console_set_cursor(6, 6);
  platform->console_print("Press a key: ");
  std::optional<uint8_t> key = platform->read_key(true);
  platform->console_set_cursor(6, 7);
  platform->console_print(key ? "Done." : "No key.");
  platform->console_set_cursor(0, 10);
  platform->exit_process(key ? 0 : 1);
}
