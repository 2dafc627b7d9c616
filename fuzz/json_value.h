// A strict reader of JSON text (RFC 8259) for the fuzz targets that check
// what the program writes as JSON: the whole text must be one value in
// valid UTF-8, with no control character in a string, no trailing comma,
// no leading zero, nothing after the value but white space. Strings are
// decoded to their characters.
#ifndef PRTUPG_FUZZ_JSON_VALUE_H_
#define PRTUPG_FUZZ_JSON_VALUE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string number;   // as written
  std::u32string text;  // a string's characters
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in the order written

  // The member of that name; null when there is none (or this is no object).
  const JsonValue* member(std::u32string_view name) const;
};

struct JsonMember {
  std::u32string name;
  JsonValue value;
};

// The value the text holds; nullopt when the text is not valid JSON.
std::optional<JsonValue> parse_json(std::string_view text);

}  // namespace prtupg

#endif  // PRTUPG_FUZZ_JSON_VALUE_H_
