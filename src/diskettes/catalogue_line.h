// The pieces of one catalogue line: its kind, judged by its first
// characters, and the words and the stamp that a group line holds.
#ifndef PRTUPG_DISKETTES_CATALOGUE_LINE_H_
#define PRTUPG_DISKETTES_CATALOGUE_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace prtupg {

enum class CatalogueLineKind {
  kBlank,        // nothing but the line end
  kEnd,          // E, N, D in any case in the first three columns
  kGroupMarker,  // '#' in the first column
  kGroupLine,    // archive, label or file line, by its place in the group
};

// The text of a line as read: everything before its first NUL byte.
std::string_view catalogue_line_text(std::string_view line);

// The kind of a line's text. An empty text (a line that began with a NUL
// byte) is blank, as is a text of CR and LF only.
CatalogueLineKind classify_catalogue_line(std::string_view text);

// Takes the next word from the front of *rest, skipping the white space
// ahead of it (CR included), and leaves *rest behind the word. Returns ""
// when the rest holds no word.
std::string_view take_word(std::string_view* rest);

// The word cut to the capacity of its field: a word longer than the field
// keeps its first `capacity` characters.
std::string fit_to_field(std::string_view word, size_t capacity);

// The hexadecimal stamp at the front of the rest, after white space: up to
// four digits 0-9, A-F or a-f, ending at the first other character. A rest
// without a digit there gives 0.
uint16_t take_stamp(std::string_view rest);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_CATALOGUE_LINE_H_
