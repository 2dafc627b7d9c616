// Reading one section of a keyword-record file into slot arrays. Each line
// is scanned once, from its start, with the positions of its parts kept as
// it goes; a text is copied once, into its slot.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "records/keyword_records.h"

namespace prtupg {

namespace {

enum class RecordType { kString, kValue, kFlag };

RecordType record_type(char type_letter) {
  if (type_letter == 'S' || type_letter == 's') return RecordType::kString;
  if (type_letter == 'V' || type_letter == 'v') return RecordType::kValue;
  return RecordType::kFlag;
}

bool is_letter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

// END, in either case, in the first three columns before any blank.
bool is_end_line(std::string_view line) {
  return line.size() >= 3 && is_letter(line[0], 'E') && is_letter(line[1], 'N') &&
         is_letter(line[2], 'D');
}

// Nothing but the line end is left (a CR alone ends a piece cut before LF).
bool is_line_end(std::string_view rest) {
  if (rest.size() > 2) return false;
  return rest.empty() || rest == "\n" || rest == "\r\n" || rest == "\r";
}

// A keyword's character in capitals: every character of 60 to 7F
// hexadecimal moves down by 20 hexadecimal.
constexpr char capital(char c) {
  auto u = static_cast<unsigned char>(c);
  return static_cast<char>(u >= 0x60 && u <= 0x7F ? u - 0x20 : u);
}

// A keyword of up to eight characters as one number: its characters in
// capitals, the first in the lowest byte. A keyword with no character or
// with more than eight has 0, which no keyword of a table has. (A line's
// text holds no NUL, so no character is 0.)
constexpr size_t kKeyedCharacters = 8;
constexpr uint64_t keyword_key(std::string_view keyword) {
  if (keyword.empty() || keyword.size() > kKeyedCharacters) return 0;
  uint64_t key = 0;
  for (size_t i = 0; i < keyword.size(); ++i) {
    key |= uint64_t{static_cast<unsigned char>(capital(keyword[i]))} << (8 * i);
  }
  return key;
}

// A keyword's key found from a few of its bits: the key times the table's
// multiplier, its top kHashBits bits, index a place that holds the
// position of the one keyword of the table that can have that key.
constexpr int kHashBits = 6;
constexpr size_t kHashPlaces = size_t{1} << kHashBits;
constexpr uint8_t kNoPosition = 0xFF;

constexpr size_t hash_place(uint64_t key, uint64_t multiplier) {
  return static_cast<size_t>((key * multiplier) >> (64 - kHashBits));
}

// The keys of a table's keywords, made when the program is built, with
// the places of a multiplier that gives each keyword a place of its own.
template <size_t N>
struct TableKeys {
  explicit constexpr TableKeys(const std::array<std::string_view, N>& table) {
    for (size_t i = 0; i < N; ++i) keys[i] = keyword_key(table[i]);
    static_assert(N < kNoPosition);
    // Odd multipliers from a fixed sequence, until one separates the keys.
    uint64_t candidate = 0x9E3779B97F4A7C15ull;
    for (int attempt = 0; attempt < 100000; ++attempt) {
      if (separates(candidate)) {
        multiplier = candidate;
        for (size_t i = 0; i < N; ++i)
          places[hash_place(keys[i], multiplier)] = static_cast<uint8_t>(i);
        return;
      }
      candidate = candidate * 6364136223846793005ull + 1442695040888963407ull;
      candidate |= 1;
    }
  }
  constexpr bool separates(uint64_t candidate) const {
    std::array<bool, kHashPlaces> taken{};
    for (size_t i = 0; i < N; ++i) {
      size_t place = hash_place(keys[i], candidate);
      if (taken[place]) return false;
      taken[place] = true;
    }
    return true;
  }
  // Every keyword of the table has a key and a place of its own.
  constexpr bool complete() const {
    if (multiplier == 0) return false;
    for (size_t i = 0; i < N; ++i) {
      if (keys[i] == 0) return false;
    }
    return true;
  }
  std::array<uint64_t, N> keys{};
  uint64_t multiplier = 0;
  std::array<uint8_t, kHashPlaces> places = filled_places();

 private:
  static constexpr std::array<uint8_t, kHashPlaces> filled_places() {
    std::array<uint8_t, kHashPlaces> empty{};
    for (uint8_t& place : empty) place = kNoPosition;
    return empty;
  }
};

// A table of the program's own, with the keys and places of its keywords.
struct KnownTable {
  KeywordTable table;
  const uint64_t* keys;
  uint64_t multiplier;
  const uint8_t* places;

  // The position of the keyword with the key, or the table's size.
  size_t find(uint64_t key) const {
    uint8_t position = places[hash_place(key, multiplier)];
    return position != kNoPosition && keys[position] == key ? position : table.size();
  }
};

template <size_t N>
constexpr KnownTable known(const std::array<std::string_view, N>& table, const TableKeys<N>& keys) {
  return {table, keys.keys.data(), keys.multiplier, keys.places.data()};
}

constexpr TableKeys driver_string_keys(driver_string_keywords);
constexpr TableKeys driver_value_keys(driver_value_keywords);
constexpr TableKeys symbol_set_string_keys(symbol_set_string_keywords);
constexpr TableKeys symbol_set_value_keys(symbol_set_value_keywords);
constexpr TableKeys font_string_keys(font_string_keywords);
constexpr TableKeys font_value_keys(font_value_keywords);
constexpr TableKeys maker_string_keys(maker_string_keywords);
constexpr TableKeys model_string_keys(model_string_keywords);
constexpr TableKeys model_value_keys(model_value_keywords);
constexpr TableKeys font_list_string_keys(font_list_string_keywords);
static_assert(driver_string_keys.complete() && driver_value_keys.complete() &&
              symbol_set_string_keys.complete() && symbol_set_value_keys.complete() &&
              font_string_keys.complete() && font_value_keys.complete() &&
              maker_string_keys.complete() && model_string_keys.complete() &&
              model_value_keys.complete() && font_list_string_keys.complete());

// The program's own table that this is; none (null) for another table,
// whose keywords are compared as they are.
const KnownTable* known_table(KeywordTable table) {
  // The font tables first: most sections read are fonts.
  static constexpr KnownTable tables[] = {
      known(font_string_keywords, font_string_keys),
      known(font_value_keywords, font_value_keys),
      known(driver_string_keywords, driver_string_keys),
      known(driver_value_keywords, driver_value_keys),
      known(symbol_set_string_keywords, symbol_set_string_keys),
      known(symbol_set_value_keywords, symbol_set_value_keys),
      known(maker_string_keywords, maker_string_keys),
      known(model_string_keywords, model_string_keys),
      known(model_value_keywords, model_value_keys),
      known(font_list_string_keywords, font_list_string_keys),
  };
  if (table.empty()) return nullptr;
  for (const KnownTable& known : tables) {
    if (known.table.data() == table.data() && known.table.size() == table.size()) {
      return &known;
    }
  }
  return nullptr;
}

// The position in the table of the keyword, compared in capitals, or the
// table's size; known, when given, is the table with its keys.
size_t find_keyword(KeywordTable table, const KnownTable* known, std::string_view keyword,
                    uint64_t key) {
  if (known != nullptr) return known->find(key);
  for (size_t position = 0; position < table.size(); ++position) {
    std::string_view name = table[position];
    if (name.size() != keyword.size()) continue;
    size_t i = 0;
    while (i < name.size() && capital(keyword[i]) == name[i]) ++i;
    if (i == name.size()) return position;
  }
  return table.size();
}

std::string in_capitals(std::string_view keyword) {
  std::string capitals(keyword);
  for (char& c : capitals) c = capital(c);
  return capitals;
}

// The position of the character in text[from, end), or end.
size_t find_char(std::string_view text, size_t from, char c) {
  if (from >= text.size()) return text.size();
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found == nullptr ? text.size()
                          : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

struct Slots {
  KeywordTable string_keywords;
  KeywordTable value_keywords;
  std::span<TextSlot> string_slots;
  std::span<int16_t> value_slots;
  const KnownTable* string_known;
  const KnownTable* value_known;
};

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// The bytes of the word that are 0, each as its high bit; exact in every
// byte (the plain test marks some bytes above a 0 byte too).
constexpr uint64_t zero_bytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F * kEveryByte;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The word's characters in capitals, as capital() makes them.
constexpr uint64_t capitals_of(uint64_t word) {
  uint64_t moved = zero_bytes((word & (0xE0 * kEveryByte)) ^ (0x60 * kEveryByte));
  return word - (moved >> 2);  // 0x80 >> 2 is the 0x20 each of them moves down
}
static_assert(capitals_of(0x7F60615A41202F80ull) == 0x5F40415A41202F80ull);

// Where the keyword that starts at `start` ends (the first blank or colon
// from there, or the line's end), with its key.
size_t scan_keyword(std::string_view line, size_t start, uint64_t* key) {
  if (line.size() - start >= kKeyedCharacters) {
    // Eight characters at once: the keywords of the tables are shorter.
    uint64_t word;
    std::memcpy(&word, line.data() + start, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    uint64_t ends = zero_bytes(word ^ (' ' * kEveryByte)) | zero_bytes(word ^ (':' * kEveryByte));
    if (ends != 0) {
      auto length = static_cast<size_t>(std::countr_zero(ends) / 8);
      uint64_t mask = length == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * length);
      *key = capitals_of(word) & mask;
      return start + length;
    }
    size_t stop = start + kKeyedCharacters;
    while (stop < line.size() && line[stop] != ' ' && line[stop] != ':') ++stop;
    *key = stop - start == kKeyedCharacters ? capitals_of(word) : 0;
    return stop;
  }
  size_t stop = start;
  uint64_t built = 0;
  for (; stop < line.size() && line[stop] != ' ' && line[stop] != ':'; ++stop) {
    built |= uint64_t{static_cast<unsigned char>(capital(line[stop]))} << (8 * (stop - start));
  }
  *key = built;
  return stop;
}

// Parses a record line (leading blanks already skipped) and stores its
// value. Returns true when the line names a known keyword, which counts as
// read whether or not a value is stored. When kExplains, *why says why a
// line stored nothing; the plain reading does without it.
template <bool kExplains>
bool read_record_line(MemoryBudget& memory, std::string_view line, const Slots& slots,
                      std::string* why) {
  auto passed_over = [&](bool counted, std::string_view reason) {
    if constexpr (kExplains) *why = reason;
    return counted;
  };
  RecordType type = record_type(line[0]);
  size_t dash = line.size() > 1 && line[1] == '-' ? 1 : find_char(line, 1, '-');
  if (dash == line.size()) {
    return passed_over(false, "not a record line: no '-' after its type letter");
  }
  size_t start = dash + 1;
  start += skip_blanks(line.substr(start));
  uint64_t key = 0;
  size_t stop = scan_keyword(line, start, &key);
  if (stop == line.size()) {
    return passed_over(false, "not a record line: no ':' after its keyword");
  }

  std::string_view keyword = line.substr(start, stop - start);
  bool is_string = type == RecordType::kString;
  KeywordTable table = is_string ? slots.string_keywords : slots.value_keywords;
  size_t slot =
      find_keyword(table, is_string ? slots.string_known : slots.value_known, keyword, key);
  if (slot == table.size()) {
    if constexpr (kExplains) {
      *why = in_capitals(keyword) + " is not a " + (is_string ? "string" : "value") +
             " keyword of this section";
    }
    return false;
  }

  size_t colon = line[stop] == ':' ? stop : find_char(line, stop, ':');
  if (colon == line.size()) return passed_over(true, "no value: no ':'");
  // The value follows the second colon; without one, the character right
  // after the first colon is passed over.
  size_t second = colon + 1 < line.size() && line[colon + 1] == ':' ? colon + 1
                  : colon + 2 < line.size() && line[colon + 2] == ':'
                      ? colon + 2
                      : find_char(line, colon + 1, ':');
  size_t value_start = second != line.size() ? second + 1 : colon + 2;
  if (value_start >= line.size()) return passed_over(true, "no value");
  std::string_view value = line.substr(value_start);
  value.remove_prefix(skip_blanks(value));
  if (value.empty()) return passed_over(true, "no value");
  if (value[0] == '{') return true;  // the writer's mark of a section that stores nothing

  if (is_string) {
    if (slot >= slots.string_slots.size()) return true;
    // The value is not empty, so no copy means the allocator gave no block.
    if (!store_trimmed(memory, slots.string_slots[slot], value)) {
      memory.end_of_run().raise(kMemoryShort);
    }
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

int read_keyword_section(MemoryBudget& memory, LinePieces& pieces, KeywordTable string_keywords,
                         KeywordTable value_keywords, std::span<TextSlot> string_slots,
                         std::span<int16_t> value_slots, LineNotes* notes) {
  const Slots slots{string_keywords,
                    value_keywords,
                    string_slots,
                    value_slots,
                    known_table(string_keywords),
                    known_table(value_keywords)};
  std::string why;
  bool counted = false;
  int ended = kSectionEndedAtEnd;
  LinePieces::Piece piece;
  // A read error ends the section as the end of the file does.
  while (pieces.next(&piece)) {
    std::string_view line = piece.text;
    if (notes) {
      if (line.size() < piece.bytes.size()) {
        notes->ignored(line, "a NUL byte ends the line's text: what follows it is ignored");
      }
      if (piece.bytes.size() == kLinePieceBytes && piece.bytes.back() != '\n') {
        notes->ignored(line, "longer than 253 characters: the rest is read as a line of its own");
      }
    }
    if (is_end_line(line)) break;
    std::string_view rest = line.substr(skip_blanks(line));
    if (is_line_end(rest) || (rest.size() >= 2 && rest[0] == '.' && rest[1] == '.') ||
        rest[0] == ';') {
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
    if (!notes) {
      if (read_record_line<false>(memory, rest, slots, nullptr)) counted = true;
      continue;
    }
    why.clear();
    if (read_record_line<true>(memory, rest, slots, &why)) counted = true;
    if (!why.empty()) notes->ignored(line, why);
  }
  return counted ? ended : kSectionNoKeyword;
}

int read_keyword_section(MemoryBudget& memory, Stream& file, KeywordTable string_keywords,
                         KeywordTable value_keywords, std::span<TextSlot> string_slots,
                         std::span<int16_t> value_slots, LineNotes* notes) {
  LinePieces pieces(file, LinePieces::Reading::kByLine);
  return read_keyword_section(memory, pieces, string_keywords, value_keywords, string_slots,
                              value_slots, notes);
}

}  // namespace prtupg
