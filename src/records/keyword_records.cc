// Not built yet: the keyword-record reader and writer.
#include "records/keyword_records.h"

namespace prtupg {

int read_keyword_section(Run&, Stream&, KeywordTable, KeywordTable, std::span<TextSlot>,
                         std::span<int16_t>) {
  return kSectionNoKeyword;
}
StatusCode write_keyword_section(Stream&, KeywordTable, KeywordTable, std::span<const TextSlot>,
                                 std::span<const int16_t>) {
  return kWriteFailed;
}
std::string_view extract_quoted(std::string_view text) { return text; }
size_t skip_blanks(std::string_view) { return 0; }
int digit_value(char, int) { return -1; }
uint16_t parse_number(std::string_view, int) { return 0; }
TextSlot copy_trimmed(Run&, std::string_view) { return std::nullopt; }

}  // namespace prtupg
