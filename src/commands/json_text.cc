/*
 * Builds JSON from the inside out: single values become JSON text first, and arrays and objects
 * only join finished pieces, so a raw text passed as a value would end up unquoted.
 */
#include "commands/json_text.h"

namespace prtupg {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_string_or_null(const std::optional<std::string>& text) {
  return text ? json_string(*text) : "null";
}

std::string json_array(const std::vector<std::string>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += values[i];
  }
  return out + "]";
}

std::string json_string_array(const std::vector<std::string>& texts) {
  std::vector<std::string> values;
  for (const std::string& text : texts) values.push_back(json_string(text));
  return json_array(values);
}

// Escapes the name but inserts the value as it is, and does not look for the same name added
// before. An empty members_ marks the first member, which takes no comma.
JsonObject& JsonObject::add(std::string_view name, std::string json_value) {
  if (!members_.empty()) members_ += ", ";
  members_ += json_string(name) + ": " + json_value;
  return *this;
}

}  // namespace prtupg
