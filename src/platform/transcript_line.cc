/*
 * Turns characters drawn on a screen row into text that is only ever appended. put() and put_run()
 * compare what is drawn with cells_, the row as it now stands, and append from written_ on. A
 * character that differs within the part already written makes put() end the line and write the
 * row's start again on a new one. Blanks go into cells_ at once but reach the output only when
 * text follows them. note() appends text without touching cells_.
 */
#include "platform/transcript_line.h"

#include <algorithm>

#include "platform/cp437.h"

namespace prtupg {

namespace {

constexpr uint8_t kBlank = ' ';

}  // namespace

// A position past the cells reads as a blank; a negative one becomes a huge index and reads the
// same.
uint8_t TranscriptLine::cell(int position) const {
  auto index = static_cast<size_t>(position);
  return index < cells_.size() ? static_cast<uint8_t>(cells_[index]) : kBlank;
}

void TranscriptLine::begin(int position) {
  start_ = position;
  written_ = position;
}

// Leaves written_ as it is, so the caller has to set it once its text is appended.
void TranscriptLine::write_blanks_to(int position, std::string* out) {
  if (position > written_) out->append(static_cast<size_t>(position - written_), ' ');
}

void TranscriptLine::write_character(uint8_t character, int position, std::string* out) {
  auto index = static_cast<size_t>(position);
  if (cells_.size() <= index) cells_.resize(index + 1, static_cast<char>(kBlank));
  cells_[index] = static_cast<char>(character);
  // A blank stays in cells_ alone: written_ and has_text_ do not move, so it is written later or
  // not at all.
  if (cp437_is_blank(character)) return;
  write_blanks_to(position, out);
  append_cp437_utf8(out, character);
  written_ = position + 1;
  has_text_ = true;
}

void TranscriptLine::put(uint8_t character, int position, std::string* out) {
  if (position < 0) return;
  if (start_ < 0) begin(position);
  if (position >= written_) {
    write_character(character, position, out);
    return;
  }
  if (position >= start_ && cell(position) == character) return;
  if (position < start_ && cp437_is_blank(character)) return;

  // Other text over what the line has written: a new line, which holds the
  // row as it now stands up to this position.
  std::string prefix;
  // Copied first, because end() clears cells_. With "working..." put at 6, an 'E' at 10 copies
  // columns 6 to 9, and the new line starts as "workE".
  for (int column = start_; column < position; ++column) prefix += static_cast<char>(cell(column));
  int prefix_start = std::min(start_, position);
  end(out);
  begin(prefix_start);
  for (int column = prefix_start; column < position; ++column) {
    write_character(static_cast<uint8_t>(prefix[static_cast<size_t>(column - prefix_start)]),
                    column, out);
  }
  write_character(character, position, out);
}

void TranscriptLine::write_run(std::string_view characters, int position, std::string* out) {
  auto end = static_cast<size_t>(position) + characters.size();
  if (cells_.size() < end) cells_.resize(end, static_cast<char>(kBlank));
  characters.copy(cells_.data() + static_cast<size_t>(position), characters.size());
  // Written: the blanks up to the first text, and the run from there to
  // its last text, blanks as ' '.
  size_t first = 0;
  while (first < characters.size() && cp437_is_blank(static_cast<uint8_t>(characters[first])))
    ++first;
  if (first == characters.size()) return;
  // The character at `first` is text, so this search backwards stops there at the latest.
  size_t last = characters.size() - 1;
  while (cp437_is_blank(static_cast<uint8_t>(characters[last]))) --last;
  write_blanks_to(position + static_cast<int>(first), out);
  for (size_t i = first; i <= last; ++i) {
    auto character = static_cast<uint8_t>(characters[i]);
    if (character > ' ' && character < 0x7F) {
      out->push_back(static_cast<char>(character));  // code page 437 is ASCII here
    } else if (cp437_is_blank(character)) {
      out->push_back(' ');
    } else {
      append_cp437_utf8(out, character);
    }
  }
  written_ = position + static_cast<int>(last) + 1;
  has_text_ = true;
}

void TranscriptLine::put_run(std::string_view characters, int position, std::string* out) {
  for (size_t i = 0; i < characters.size(); ++i, ++position) {
    auto character = static_cast<uint8_t>(characters[i]);
    if (position < 0) continue;
    if (start_ < 0) begin(position);
    // From the end of what is written on, every character is written; text
    // drawn again over the same text changes nothing.
    if (position >= written_) {
      write_run(characters.substr(i), position, out);
      return;
    }
    if (position >= start_ && cell(position) == character) continue;
    // When this starts a new line, written_ ends up no further than the next position, so the rest
    // of the run goes through write_run().
    put(character, position, out);
  }
}

void TranscriptLine::note(std::string_view text, int position, std::string* out) {
  if (text.empty()) return;
  if (start_ < 0) begin(std::max(position, 0));
  write_blanks_to(position, out);
  out->append(text);
  // The note takes no column: after "X" at 0 and a note at 1, written_ is 1, and a '!' put at 1
  // follows the note.
  written_ = std::max(written_, position);
  has_text_ = true;
}

void TranscriptLine::end(std::string* out) {
  if (has_text_) *out += '\n';
  cells_.clear();
  start_ = -1;
  written_ = 0;
  has_text_ = false;
}

}  // namespace prtupg
