// Writing the record lines of one section of a keyword-record file.
#include <algorithm>
#include <charconv>

#include "records/keyword_records.h"

namespace prtupg {

void append_keyword_section(std::string& out, KeywordTable string_keywords,
                            KeywordTable value_keywords, std::span<const TextSlot> string_slots,
                            std::span<const int16_t> value_slots) {
  size_t strings = std::min(string_keywords.size(), string_slots.size());
  for (size_t i = 0; i < strings; ++i) {
    if (!string_slots[i]) continue;
    out += "S-";
    out += string_keywords[i];
    out += ": :";
    out += string_slots[i]->view();
    out += "\r\n";
  }
  size_t values = std::min(value_keywords.size(), value_slots.size());
  for (size_t i = 0; i < values; ++i) {
    if (value_slots[i] == 0) continue;
    out += "V-";
    out += value_keywords[i];
    out += ": :";
    char digits[8];
    auto result =
        std::to_chars(digits, digits + sizeof digits, static_cast<uint16_t>(value_slots[i]));
    out.append(digits, result.ptr);
    out += "\r\n";
  }
}

}  // namespace prtupg
