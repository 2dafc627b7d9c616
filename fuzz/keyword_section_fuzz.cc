// Reads a fuzzed text section by section with every pair of keyword
// tables in turn, checking what the reader stores and that every block is
// given back. The reader needs a stream and a budget, no run.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz_checks.h"
#include "records/keyword_records.h"
#include "support/text_stream.h"

namespace {

using namespace prtupg;

struct TablePair {
  KeywordTable strings;
  KeywordTable values;
};

void read_sections(MemoryBudget& memory, Stream& file, size_t size) {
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
    int result = read_keyword_section(memory, file, pair.strings, pair.values,
                                      std::span(strings).first(pair.strings.size()),
                                      std::span(values).first(pair.values.size()));
    require(one_of(static_cast<StatusCode>(result), {kSectionEndedAtEnd, kSectionEndedAtDash,
                                                     kSectionEndedAtHash, kSectionNoKeyword}));
    for (const TextSlot& text : strings) {
      if (!text) continue;
      std::string_view view = text->view();
      require(view.size() < kLinePieceBytes);
      require(view.find('\0') == std::string_view::npos);
      require(view.empty() || (view.back() != ' ' && view.back() != '\r' && view.back() != '\n'));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EndOfRun end_of_run;  // none installed: running short of memory aborts
  MemoryBudget memory(end_of_run);
  memory.start(1L << 30);
  {
    TextStream file(std::string(reinterpret_cast<const char*>(data), size));
    read_sections(memory, file, size);
  }
  require(memory.charged() == 0);
  return 0;
}
