// Choosing the new font that replaces a driver font, and the transfer of
// its strings and values into the driver font.
#ifndef PRTUPG_CONVERT_FONT_MATCHING_H_
#define PRTUPG_CONVERT_FONT_MATCHING_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "base/status_codes.h"
#include "records/driver_record.h"

namespace prtupg {

// Picks the replacement for the font among the unmatched candidates of the
// list that have the font's OR value: the first with the same FS string
// when there is one; otherwise, among those that also have its SCI value
// (and, when the font has a TF string, that same TF string), the one with
// the lowest score over HT, WD, ST, WT and the SS string, the later one on a
// tie. Returns 0 with *choice set, or -117 when no candidate qualifies.
[[nodiscard]] StatusCode choose_font(const FontEntry& font, FontEntry* candidates,
                                     FontEntry** choice);

// The two steps of choose_font on their own. A candidate is available to
// the font while it is unmatched and has the font's OR value; the scored
// step gives the candidate choose_font takes when no available one has the
// font's FS string (null when none qualifies).
bool available_for(const FontEntry& font, const FontEntry& candidate);
FontEntry* best_scored_candidate(const FontEntry& font, FontEntry* candidates);

// One candidate of the scored step, the candidates taken in list order:
// *best becomes the candidate when it qualifies and scores no worse.
void score_candidate(const FontEntry& font, FontEntry* candidate, FontEntry** best,
                     long* best_score);
// True when a candidate may be compared with the font at all: it has the
// font's SCI value and, when the font has a TF string, that TF string.
bool comparable_with(const FontEntry& font, const FontEntry& candidate);

// The score of a candidate for a font: 80 per unit of HT difference, 1 per
// unit of WD and of WT difference, 10 for another ST, and 80 when the font
// has an SS string that the candidate does not share.
long font_score(const FontEntry& font, const FontEntry& candidate);
// The same from the candidate's values, and whether it shares the font's SS
// string (for a font that has one).
long font_score(const FontEntry& font, int16_t ht, int16_t wd, int16_t st, int16_t wt,
                bool same_ss);

// Copies the chosen candidate's strings (those it has) and values (all but
// USED; SS only when not 0) into the font and marks both as matched. Ends
// the run with -115 when no memory can be had for a copy.
void transfer_font(MemoryBudget& memory, FontEntry& chosen, FontEntry& font);
// As transfer_font, marking only the font: the candidate's mark is kept by
// whoever holds the candidates.
void take_font(MemoryBudget& memory, const FontEntry& chosen, FontEntry& font);

// What a transfer takes of a candidate, packed: which string slots hold a
// text, where each text ends among the candidate's texts (which stand one
// after another from `first` in a buffer of their holder's), and the values.
struct PackedFont {
  uint32_t first = 0;
  uint16_t present = 0;  // bit i: string slot i holds a text
  std::array<uint16_t, std::tuple_size_v<decltype(FontEntry::strings)>> ends{};
  std::array<int16_t, std::tuple_size_v<decltype(FontEntry::values)>> values{};
};
// The font packed, its texts appended to the buffer.
PackedFont pack_font(const FontEntry& font, std::string& texts);
// As take_font, from the packed candidate and the buffer of its texts.
void take_font(MemoryBudget& memory, const PackedFont& chosen, std::string_view texts,
               FontEntry& font);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_FONT_MATCHING_H_
