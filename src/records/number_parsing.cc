// Digits and numbers of value records.
#include "records/keyword_records.h"

namespace prtupg {

int digit_value(char character, NumberMode mode) {
  if (character >= '0' && character <= '9') return character - '0';
  if (mode != NumberMode::kDecimal) {
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  }
  return -1;
}

uint16_t parse_number(std::string_view text, NumberMode mode) {
  unsigned base = mode == NumberMode::kHexadecimal ? 16 : 10;
  if (text.starts_with("0x")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint16_t number = 0;
  for (char c : text) {
    int digit = digit_value(c, mode);
    if (digit < 0) break;
    number = static_cast<uint16_t>(number * base + static_cast<unsigned>(digit));
  }
  return number;
}

}  // namespace prtupg
