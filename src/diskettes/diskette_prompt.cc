#include "diskettes/diskette_prompt.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/run_context.h"
#include "platform/dos_names.h"

namespace prtupg {

namespace {

constexpr std::string_view kRetryPrompt = "File not found, press R to retry, X to quit: ";

// A wait for a key never takes one typed before its prompt.
void discard_waiting_keys(Platform& platform) {
  while (platform.key_waiting()) platform.read_key(true);
}

// Waits for a key, once the prompt has reached the screen.
std::optional<uint8_t> wait_for_key(Platform& platform) {
  platform.console_flush();
  return platform.read_key(false);
}

}  // namespace

std::string diskette_drive_text(const RunContext& context) {
  return context.diskette_root.substr(0, 2);
}

void ask_for_diskette(RunContext& context, const DisketteEntry& diskette) {
  Console& console = context.console;
  int saved_line = console.message_line;
  console.set_cursor(4, 18);
  console.print("Insert Diskette " + diskette.label + " in drive " + diskette_drive_text(context) +
                " and press any key to continue");
  discard_waiting_keys(context.platform);
  if (!wait_for_key(context.platform)) context.platform.console_note(" (end of input)");
  console.clear_rows(18, 0, 4, 78);
  console.message_line = saved_line;
}

char ask_retry_or_quit(RunContext& context) {
  Console& console = context.console;
  int saved_line = console.message_line;
  discard_waiting_keys(context.platform);
  char answer = 0;
  while (answer != 'R' && answer != 'X') {
    console.set_cursor(4, 19);
    console.show_line(kRetryPrompt);
    // At the end of the input the user cannot answer: that is a quit.
    std::optional<uint8_t> key = wait_for_key(context.platform);
    answer = key ? dos_upper(static_cast<char>(*key)) : 'X';
    console.print(std::string(1, answer));
    if (!key) context.platform.console_note(" (end of input)");
    console.print("\n");
  }
  console.clear_rows(19, 0, 4, 78);
  console.message_line = saved_line;
  return answer;
}

}  // namespace prtupg
