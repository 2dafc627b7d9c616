// Reads a fuzzed file section by section with every pair of keyword
// tables in turn, checking what the reader stores and that every block is
// given back.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/keyword_records.h"
#include "support/test_world.h"

namespace {

using namespace prtupg;

void check(bool condition) {
  if (!condition) std::abort();
}

struct TablePair {
  KeywordTable strings;
  KeywordTable values;
};

void read_sections(Run& run, Stream& file, size_t size) {
  const std::array<TablePair, 6> pairs = {{
      {driver_string_keywords, driver_value_keywords},
      {symbol_set_string_keywords, symbol_set_value_keywords},
      {font_string_keywords, font_value_keywords},
      {maker_string_keywords, maker_value_keywords},
      {model_string_keywords, model_value_keywords},
      {font_list_string_keywords, font_list_value_keywords},
  }};
  std::array<TextSlot, 16> strings;
  std::array<int16_t, 16> values{};
  // Every call but those at the end of the file consumes a line piece, of
  // which there are at most as many as bytes.
  for (size_t call = 0; call <= size + 1; ++call) {
    const TablePair& pair = pairs[call % pairs.size()];
    int result = read_keyword_section(run, file, pair.strings, pair.values,
                                      std::span(strings).first(pair.strings.size()),
                                      std::span(values).first(pair.values.size()));
    check(result == 0 || result == 1 || result == 2 || result == kSectionNoKeyword);
    for (const TextSlot& text : strings) {
      if (!text) continue;
      std::string_view view = text->view();
      check(view.size() < kLinePieceBytes);
      check(view.find('\0') == std::string_view::npos);
      check(view.empty() || (view.back() != ' ' && view.back() != '\r' && view.back() != '\n'));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestWorld world;
  Run& run = *world.run;
  run.memory.set_total(1L << 30);
  long charged = run.memory.charged();
  world.platform.put_file("C:\\QUILLDIR\\FUZZ.LST",
                          std::string_view(reinterpret_cast<const char*>(data), size));
  {
    std::unique_ptr<Stream> file =
        world.platform.open_file("FUZZ.LST", OpenMode::kRead, FileMode::kBinary);
    check(file != nullptr);
    read_sections(run, *file, size);
  }
  check(run.memory.charged() == charged);
  return 0;
}
