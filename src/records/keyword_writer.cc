// Writing the record lines of one section of a keyword-record file. The
// section's lines are formatted straight into the text, in room made for
// the longest they can be, which is given back once they are written.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "records/keyword_records.h"

namespace prtupg {

namespace {

// The bytes of a line around its keyword and its value: "S-" or "V-" before
// the keyword, ": :" after it and "\r\n" after the value.
constexpr size_t kLineFrame = 2 + 3 + 2;
// The most digits of an unsigned 16-bit value.
constexpr size_t kValueDigits = 5;

char* put(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

// A keyword has a few characters: they are copied one by one, where a copy
// of a length known only now would be a call of its own.
char* put_line_start(char* at, char type, std::string_view keyword) {
  *at++ = type;
  *at++ = '-';
  for (char c : keyword) *at++ = c;
  return put(at, ": :");
}

}  // namespace

void append_keyword_section(std::string& out, KeywordTable string_keywords,
                            KeywordTable value_keywords, std::span<const TextSlot> string_slots,
                            std::span<const int16_t> value_slots) {
  size_t strings = std::min(string_keywords.size(), string_slots.size());
  size_t values = std::min(value_keywords.size(), value_slots.size());
  size_t most = 0;
  for (size_t i = 0; i < strings; ++i) {
    if (string_slots[i])
      most += kLineFrame + string_keywords[i].size() + string_slots[i]->view().size();
  }
  for (size_t i = 0; i < values; ++i) {
    if (value_slots[i] != 0) most += kLineFrame + value_keywords[i].size() + kValueDigits;
  }
  if (most == 0) return;
  size_t start = out.size();
  out.resize(start + most);
  char* at = out.data() + start;
  for (size_t i = 0; i < strings; ++i) {
    if (!string_slots[i]) continue;
    at = put_line_start(at, 'S', string_keywords[i]);
    at = put(at, string_slots[i]->view());
    at = put(at, "\r\n");
  }
  for (size_t i = 0; i < values; ++i) {
    if (value_slots[i] == 0) continue;
    at = put_line_start(at, 'V', value_keywords[i]);
    at = std::to_chars(at, at + kValueDigits, static_cast<uint16_t>(value_slots[i])).ptr;
    at = put(at, "\r\n");
  }
  out.resize(static_cast<size_t>(at - out.data()));
}

}  // namespace prtupg
