// Reading one section of a keyword-record file into slot arrays.
#include <array>

#include "records/keyword_records.h"

namespace prtupg {

namespace {

enum class RecordType { kString, kValue, kFlag };

RecordType record_type(char type_letter) {
  if (type_letter == 'S' || type_letter == 's') return RecordType::kString;
  if (type_letter == 'V' || type_letter == 'v') return RecordType::kValue;
  return RecordType::kFlag;
}

bool is_letter(char c, char capital) { return c == capital || c == capital + ('a' - 'A'); }

// END, in either case, in the first three columns before any blank.
bool is_end_line(std::string_view line) {
  return line.size() >= 3 && is_letter(line[0], 'E') && is_letter(line[1], 'N') &&
         is_letter(line[2], 'D');
}

// Nothing but the line end is left (a CR alone ends a piece cut before LF).
bool is_line_end(std::string_view rest) {
  return rest.empty() || rest == "\n" || rest == "\r\n" || rest == "\r";
}

// The keyword in capitals: every character of 60 to 7F hexadecimal moves
// down by 20 hexadecimal.
std::string_view capitalise(std::string_view raw, std::array<char, kLinePieceBytes>& buffer) {
  for (size_t i = 0; i < raw.size(); ++i) {
    auto c = static_cast<unsigned char>(raw[i]);
    buffer[i] = static_cast<char>(c >= 0x60 && c <= 0x7F ? c - 0x20 : c);
  }
  return {buffer.data(), raw.size()};
}

// The position of the keyword in the table, or the table's size.
size_t find_keyword(KeywordTable table, std::string_view keyword) {
  // Most keywords differ in their length or first letter: the bytes are
  // compared only after those.
  size_t position = 0;
  while (position < table.size() &&
         (table[position].size() != keyword.size() || table[position][0] != keyword[0] ||
          table[position] != keyword)) {
    ++position;
  }
  return position;
}

struct Slots {
  KeywordTable string_keywords;
  KeywordTable value_keywords;
  std::span<TextSlot> string_slots;
  std::span<int16_t> value_slots;
};

// Parses a record line (leading blanks already skipped) and stores its
// value. Returns true when the line names a known keyword, which counts as
// read whether or not a value is stored. *why, when given, says why a line
// stored nothing.
bool read_record_line(MemoryBudget& memory, std::string_view line, const Slots& slots,
                      std::string* why) {
  auto passed_over = [why](bool counted, std::string_view reason) {
    if (why) *why = reason;
    return counted;
  };
  RecordType type = record_type(line[0]);
  size_t dash = line.find('-', 1);
  if (dash == std::string_view::npos) {
    return passed_over(false, "not a record line: no '-' after its type letter");
  }
  size_t start = dash + 1;
  start += skip_blanks(line.substr(start));
  size_t stop = start;
  while (stop < line.size() && line[stop] != ' ' && line[stop] != ':') ++stop;
  if (stop == line.size()) {
    return passed_over(false, "not a record line: no ':' after its keyword");
  }

  std::array<char, kLinePieceBytes> buffer;
  std::string_view keyword = capitalise(line.substr(start, stop - start), buffer);
  bool is_string = type == RecordType::kString;
  KeywordTable table = is_string ? slots.string_keywords : slots.value_keywords;
  size_t slot = find_keyword(table, keyword);
  if (slot == table.size()) {
    if (why) {
      *why = std::string(keyword) + " is not a " + (is_string ? "string" : "value") +
             " keyword of this section";
    }
    return false;
  }

  size_t colon = line[stop] == ':' ? stop : line.find(':', stop);
  if (colon == std::string_view::npos) return passed_over(true, "no value: no ':'");
  // The value follows the second colon; without one, the character right
  // after the first colon is passed over.
  size_t second = line.find(':', colon + 1);
  size_t value_start = second != std::string_view::npos ? second + 1 : colon + 2;
  if (value_start >= line.size()) return passed_over(true, "no value");
  std::string_view value = line.substr(value_start);
  value.remove_prefix(skip_blanks(value));
  if (value.empty()) return passed_over(true, "no value");
  if (value[0] == '{') return true;  // the writer's mark of a section that stores nothing

  if (is_string) {
    if (slot >= slots.string_slots.size()) return true;
    TextSlot copy = copy_trimmed(memory, value);
    // The value is not empty, so no copy means the allocator gave no block.
    if (!copy) memory.end_of_run().raise(kMemoryShort);
    slots.string_slots[slot] = std::move(copy);
    return true;
  }
  if (slot >= slots.value_slots.size()) return true;
  if (type == RecordType::kValue) {
    slots.value_slots[slot] =
        static_cast<int16_t>(parse_number(value, NumberMode::kLettersAsDigits));
  } else if (yes_letters.find(value[0]) != std::string_view::npos) {
    slots.value_slots[slot] = 1;
  } else if (no_letters.find(value[0]) != std::string_view::npos) {
    slots.value_slots[slot] = 0;
  } else {
    return passed_over(true, "a flag that is neither yes (1 Y T) nor no (0 N F): nothing stored");
  }
  return true;
}

}  // namespace

int read_keyword_section(MemoryBudget& memory, Stream& file, KeywordTable string_keywords,
                         KeywordTable value_keywords, std::span<TextSlot> string_slots,
                         std::span<int16_t> value_slots, LineNotes* notes) {
  const Slots slots{string_keywords, value_keywords, string_slots, value_slots};
  std::string why;
  bool counted = false;
  int ended = kSectionEndedAtEnd;
  std::string piece;
  // A read error ends the section as the end of the file does.
  while (file.read_line(&piece, kLinePieceBytes)) {
    std::string_view line = piece;
    line = line.substr(0, line.find('\0'));  // a NUL ends the line's text
    if (notes && line.size() < piece.size()) {
      notes->ignored(line, "a NUL byte ends the line's text: what follows it is ignored");
    }
    if (notes && piece.size() == kLinePieceBytes && piece.back() != '\n') {
      notes->ignored(line, "longer than 253 characters: the rest is read as a line of its own");
    }
    if (is_end_line(line)) break;
    std::string_view rest = line.substr(skip_blanks(line));
    if (is_line_end(rest) || (rest.size() >= 2 && rest[0] == '.' && rest[1] == '.') ||
        rest.starts_with(';')) {
      continue;
    }
    if (rest[0] == '-') {
      ended = kSectionEndedAtDash;
      break;
    }
    if (rest[0] == '#') {
      ended = kSectionEndedAtHash;
      break;
    }
    why.clear();
    if (read_record_line(memory, rest, slots, notes ? &why : nullptr)) counted = true;
    if (notes && !why.empty()) notes->ignored(line, why);
  }
  return counted ? ended : kSectionNoKeyword;
}

}  // namespace prtupg
