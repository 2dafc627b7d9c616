#include "diskettes/catalogue_line.h"

namespace prtupg {

namespace {

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skip_white_space(std::string_view* rest) {
  size_t i = 0;
  while (i < rest->size() && is_white_space((*rest)[i])) ++i;
  rest->remove_prefix(i);
}

// The value of a hexadecimal digit, or -1.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The letter with bits 0x20 and 0x80 cleared: both cases, and the same
// letters with the high bit set, compare equal to the capital.
bool is_letter_in_any_case(char c, char capital) {
  return (static_cast<unsigned char>(c) & ~0xA0u) == static_cast<unsigned char>(capital);
}

}  // namespace

std::string_view catalogue_line_text(std::string_view line) {
  size_t nul = line.find('\0');
  return nul == std::string_view::npos ? line : line.substr(0, nul);
}

CatalogueLineKind classify_catalogue_line(std::string_view text) {
  if (text.find_first_not_of("\r\n") == std::string_view::npos) return CatalogueLineKind::kBlank;
  if (text.size() >= 3 && is_letter_in_any_case(text[0], 'E') &&
      is_letter_in_any_case(text[1], 'N') && is_letter_in_any_case(text[2], 'D')) {
    return CatalogueLineKind::kEnd;
  }
  if (text[0] == '#') return CatalogueLineKind::kGroupMarker;
  return CatalogueLineKind::kGroupLine;
}

std::string_view take_word(std::string_view* rest) {
  skip_white_space(rest);
  size_t length = 0;
  while (length < rest->size() && !is_white_space((*rest)[length])) ++length;
  std::string_view word = rest->substr(0, length);
  rest->remove_prefix(length);
  return word;
}

std::string fit_to_field(std::string_view word, size_t capacity) {
  return std::string(word.substr(0, capacity));
}

uint16_t take_stamp(std::string_view rest) {
  skip_white_space(&rest);
  unsigned value = 0;
  for (size_t i = 0; i < rest.size() && i < 4; ++i) {
    int digit = hex_digit_value(rest[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<uint16_t>(value);
}

}  // namespace prtupg
