/*
 * Reads JSON in two passes: the bytes are first decoded to characters, then a recursive descent
 * over those characters builds a tree of values. The parsing methods share one position that moves
 * only forward, and the first character of a value picks the method that reads it. A failure at
 * any depth travels up as nullopt through every caller, so no partial tree comes out and the
 * position needs no restoring.
 */
#include "json_value.h"

namespace prtupg {

namespace {

// Decodes the UTF-8 text to characters; nullopt for an invalid sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // A continuation byte (80 to BF) matches no pattern and gets length 0, so it cannot start a
    // character.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    // The mask keeps the payload bits of the lead byte: for E2 82 AC the length is 3, the mask 0F,
    // and the value grows from 2 to 82 to 20AC (hex).
    char32_t c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7FU >> length));
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest value that needs that many bytes: C0 80 decodes to 0, below
    // 0x80, and is refused.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += length;
  }
  return out;
}

class Reader {
 public:
  explicit Reader(const std::u32string& text) : text_(text) {}

  std::optional<JsonValue> document() {
    std::optional<JsonValue> value = parse_value(0);
    skip_space();
    // White space is skipped before this test, so "1 " passes while "1 2" stops at the 2 and
    // fails.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Bounds the recursion, and with it the stack: the outermost value has depth 0, and a value at
  // depth 65 is refused.
  static constexpr int kMaxDepth = 64;

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool take(char32_t c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool take_word(std::u32string_view word) {
    // compare throws if at_ is past the end, which the callers rule out; a tail shorter than the
    // word just compares unequal.
    if (text_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> parse_value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    skip_space();
    JsonValue value;
    if (at_ >= text_.size()) return std::nullopt;
    char32_t c = text_[at_];
    if (c == '{') return parse_object(depth);
    if (c == '[') return parse_array(depth);
    if (c == '"') {
      std::optional<std::u32string> text = parse_string();
      if (!text) return std::nullopt;
      value.kind = JsonValue::Kind::kString;
      value.text = std::move(*text);
      return value;
    }
    // A fresh JsonValue is already of kind kNull.
    if (take_word(U"null")) return value;
    for (bool boolean : {true, false}) {
      if (take_word(boolean ? U"true" : U"false")) {
        value.kind = JsonValue::Kind::kBool;
        value.boolean = boolean;
        return value;
      }
    }
    // Any other character ends up here and fails for want of a digit, a stray ']' or ',' included.
    return parse_number();
  }

  std::optional<JsonValue> parse_number() {
    size_t start = at_;
    take('-');
    auto digits = [this] {
      size_t first = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - first;
    };
    size_t integer_start = at_;
    size_t integer = digits();
    // "0" and "-0" pass; "-" has no digit and "01" has a leading zero.
    if (integer == 0 || (integer > 1 && text_[integer_start] == '0')) return std::nullopt;
    // Digits are demanded only once a point was taken: "1" goes on, "1." fails.
    if (take('.') && digits() == 0) return std::nullopt;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (digits() == 0) return std::nullopt;
    }
    JsonValue value;
    value.kind = JsonValue::Kind::kNumber;
    // Only ASCII characters were accepted since start, so the narrowing loses nothing.
    for (size_t i = start; i < at_; ++i) value.number += static_cast<char>(text_[i]);
    return value;
  }

  // Reads exactly four hex digits of either case: "00e9" gives 14 * 16 + 9 = 233.
  std::optional<char32_t> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      char32_t c = text_[at_++];
      int digit = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                  : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                  : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
  }

  std::optional<std::u32string> parse_string() {
    std::u32string out;
    if (!take('"')) return std::nullopt;
    while (true) {
      if (at_ >= text_.size()) return std::nullopt;
      char32_t c = text_[at_++];
      // An escaped quote never gets here, because the escape branch below consumes it with its
      // backslash.
      if (c == '"') return out;
      if (c < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      char32_t escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += U'\b';
          break;
        case 'f':
          out += U'\f';
          break;
        case 'n':
          out += U'\n';
          break;
        case 'r':
          out += U'\r';
          break;
        case 't':
          out += U'\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = hex4();
          if (!unit) return std::nullopt;
          // A high surrogate must be followed at once by an escaped low one: D83D and DE00 give
          // 10000 + F400 + 200 = 1F600 (hex).
          if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (!take('\\') || !take('u')) return std::nullopt;
            std::optional<char32_t> low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            out += 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            return std::nullopt;
          } else {
            out += *unit;
          }
          break;
        }
        default:
          return std::nullopt;
      }
    }
  }

  std::optional<JsonValue> parse_array(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::kArray;
    take('[');
    skip_space();
    if (take(']')) return value;
    do {
      // After a comma a value is mandatory, so "[1,]" fails here on the bracket.
      std::optional<JsonValue> item = parse_value(depth + 1);
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
      skip_space();
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return value;
  }

  std::optional<JsonValue> parse_object(int depth) {
    JsonValue value;
    value.kind = JsonValue::Kind::kObject;
    take('{');
    skip_space();
    if (take('}')) return value;
    do {
      // Unlike parse_value, parse_string does not skip leading white space itself.
      skip_space();
      std::optional<std::u32string> name = parse_string();
      skip_space();
      if (!name || !take(':')) return std::nullopt;
      std::optional<JsonValue> member = parse_value(depth + 1);
      if (!member) return std::nullopt;
      // Repeated names are all kept, in order; refusing them is left to the caller.
      value.members.push_back({std::move(*name), std::move(*member)});
      skip_space();
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return value;
  }

  // Held by reference: the text must outlive the Reader.
  const std::u32string& text_;
  size_t at_ = 0;
};

}  // namespace

// The first match wins: {"a":1,"a":2} gives 1. The pointer leads into members, so it is good only
// while this value lives and its members stay unchanged.
const JsonValue* JsonValue::member(std::u32string_view name) const {
  for (const JsonMember& m : members) {
    if (m.name == name) return &m.value;
  }
  return nullptr;
}

std::optional<JsonValue> parse_json(std::string_view text) {
  std::optional<std::u32string> characters = decode_utf8(text);
  if (!characters) return std::nullopt;
  return Reader(*characters).document();
}

}  // namespace prtupg
