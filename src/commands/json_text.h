// Building JSON text: strings escaped, values joined by a small writer.
// Texts are bytes of code page 437, as everything the program prints; the
// platform writes every byte but the line end as the UTF-8 form of its
// character (a control byte as its glyph), so only the quote, the
// backslash, and the line-end and tab bytes need escapes here.
#ifndef PRTUPG_COMMANDS_JSON_TEXT_H_
#define PRTUPG_COMMANDS_JSON_TEXT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// The text as a JSON string, quotes included.
std::string json_string(std::string_view text);
// A JSON string, or null.
std::string json_string_or_null(const std::optional<std::string>& text);
// The values (each already JSON) as a JSON array.
std::string json_array(const std::vector<std::string>& values);
std::string json_string_array(const std::vector<std::string>& texts);

// A JSON object written member by member, in the order given.
class JsonObject {
 public:
  JsonObject& add(std::string_view name, std::string json_value);
  JsonObject& add_string(std::string_view name, std::string_view text) {
    return add(name, json_string(text));
  }
  JsonObject& add_number(std::string_view name, long value) {
    return add(name, std::to_string(value));
  }
  JsonObject& add_bool(std::string_view name, bool value) {
    return add(name, value ? "true" : "false");
  }
  std::string text() const { return "{" + members_ + "}"; }

 private:
  std::string members_;
};

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_JSON_TEXT_H_
