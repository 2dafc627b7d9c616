// The keyword-record text format of every data file: reading one section
// into slot arrays, writing one section's record lines, and the small text
// routines the reader uses.
#ifndef PRTUPG_RECORDS_KEYWORD_RECORDS_H_
#define PRTUPG_RECORDS_KEYWORD_RECORDS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/memory_guard.h"
#include "base/status_codes.h"
#include "platform/platform.h"
#include "records/keyword_tables.h"
#include "records/line_pieces.h"

namespace prtupg {

// How a section ended (results of read_keyword_section other than -124).
inline constexpr int kSectionEndedAtEnd = 0;   // END line or end of file
inline constexpr int kSectionEndedAtDash = 1;  // marker line beginning with "-"
inline constexpr int kSectionEndedAtHash = 2;  // marker line beginning with "#"

// Told of each line a reader passes over although it is neither blank nor
// a comment, or takes only in part, and why: for a check of the files.
class LineNotes {
 public:
  virtual ~LineNotes() = default;
  virtual void ignored(std::string_view line, std::string_view why) = 0;
};

// Reads one section from the next line piece on into the slots: 0, 1
// or 2 as above, or -124 when no line of the section had a known keyword.
// Slots the section does not mention keep what they held. A text that gets
// no block ends the run with -118: a section read with a text left out
// would be taken for what the file says. Notes, when given, hear of the
// lines passed over.
int read_keyword_section(MemoryBudget& memory, LinePieces& pieces, KeywordTable string_keywords,
                         KeywordTable value_keywords, std::span<TextSlot> string_slots,
                         std::span<int16_t> value_slots, LineNotes* notes = nullptr);
// As above, the lines read from the stream one at a time, so that the
// stream stands just after the section's last line.
int read_keyword_section(MemoryBudget& memory, Stream& file, KeywordTable string_keywords,
                         KeywordTable value_keywords, std::span<TextSlot> string_slots,
                         std::span<int16_t> value_slots, LineNotes* notes = nullptr);

// Appends the record lines of one section to the text: string lines for the
// string slots that hold a text, then value lines for the value slots that
// are not 0, each in table order. A value is written as its unsigned 16-bit
// decimal, so that 32768 to 65535 read back as written. The driver writer
// builds a whole file so, and writes it in one piece.
void append_keyword_section(std::string& out, KeywordTable string_keywords,
                            KeywordTable value_keywords, std::span<const TextSlot> string_slots,
                            std::span<const int16_t> value_slots);

// The text between the first double quote and the next one (or the end of
// the text when there is no closing quote); the text unchanged when it holds
// no double quote.
std::string_view extract_quoted(std::string_view text);

// The position of the first character that is neither a blank nor a tab
// (the size of the text when there is none). It looks at one character at a
// time: the blanks it passes are few, and the standard searches for a set of
// characters call a search per character.
inline size_t skip_blanks(std::string_view text) {
  size_t position = 0;
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  return position;
}

// How numbers are read: which characters are digits and the base without a
// "0x" prefix. The reader reads every value in kLettersAsDigits.
enum class NumberMode {
  kDecimal = 0,          // digits 0 to 9, base 10
  kLettersAsDigits = 1,  // A to F (either case) count 10 to 15 too, still base 10
  kHexadecimal = 2,      // A to F as 10 to 15, base 16
};

// The value of a digit: 0 to 9 in every mode, and A to F (either case) as 10
// to 15 in every mode but kDecimal; -1 for any other character.
inline int digit_value(char character, NumberMode mode) {
  if (character >= '0' && character <= '9') return character - '0';
  if (mode != NumberMode::kDecimal) {
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  }
  return -1;
}

// The unsigned 16-bit number at the start of the text: base 16 after a "0x"
// prefix or in kHexadecimal, base 10 otherwise; digits as digit_value gives
// them, the arithmetic wrapping modulo 65536.
inline uint16_t parse_number(std::string_view text, NumberMode mode) {
  unsigned base = mode == NumberMode::kHexadecimal ? 16 : 10;
  if (text.starts_with("0x")) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned number = 0;
  for (char c : text) {
    int digit = digit_value(c, mode);
    if (digit < 0) break;
    number = (number * base + static_cast<unsigned>(digit)) & 0xFFFF;
  }
  return static_cast<uint16_t>(number);
}

// The text without its trailing blanks, CRs and LFs (tabs stay).
inline std::string_view trimmed(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n')) {
    --end;
  }
  return text.substr(0, end);
}

// The trimmed text as a new block; nothing for an empty text.
TextSlot copy_trimmed(MemoryBudget& memory, std::string_view text);

// As copy_trimmed into the slot, for a text that is not empty: the new
// block is had before the text the slot held gives its own back. False,
// with the slot as it was, when no block came back.
inline bool store_trimmed(MemoryBudget& memory, TextSlot& slot, std::string_view text) {
  text = trimmed(text);
  Block block = checked_alloc(memory, text.size() + 1);
  if (!block) return false;
  if (slot) {
    slot->replace(std::move(block), text);
  } else {
    slot.emplace(std::move(block), text);
  }
  return true;
}

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_KEYWORD_RECORDS_H_
