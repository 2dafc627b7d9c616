/*
 * Finds a replacement for a driver font in a linked list of candidates and copies the candidate's
 * strings and values into the font. A choice first looks for an equal FS text and otherwise falls
 * back on a score, where lower is better. Both steps pass over candidates whose matched mark is
 * set. The choice itself sets no mark, so the chosen candidate has to be marked, by transfer_font
 * or by whoever holds the list, before the next font is chosen, or it can be chosen again. A font
 * can also be packed into a small record over a shared text buffer and taken from there.
 */
#include "convert/font_matching.h"

#include <cstdlib>

#include "base/memory_guard.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

// Two empty slots do not count as equal: a missing text on either side gives false.
bool same_text(const TextSlot& a, const TextSlot& b) { return a && b && a->view() == b->view(); }

// Widened before subtracting: -32768 and 32767 differ by 65535, which int16_t cannot hold.
long difference(int16_t a, int16_t b) { return std::labs(long{a} - long{b}); }

// Copies a chosen candidate's text into the font's slot.
void take_text(MemoryBudget& memory, std::string_view text, TextSlot& slot) {
  if (!replace_text(memory, slot, text)) memory.end_of_run().raise(kNoMemoryForNameCopy);
}

// Copies a chosen candidate's values (all but USED; SS only when not 0)
// and marks the font.
template <size_t N>
void take_values(const std::array<int16_t, N>& values, FontEntry& font) {
  for (size_t i = 0; i < font.values.size(); ++i) {
    if (i == kUSED) continue;
    if (i == kValueSS && values[i] == 0) continue;
    font.values[i] = values[i];
  }
  font.matched = true;
}

}  // namespace

// The scoring step compares only fonts of the same character set and, for a
// font with a typeface name, of that typeface: a font is never replaced by
// one of another typeface.
bool comparable_with(const FontEntry& font, const FontEntry& candidate) {
  if (candidate.values[kSCI] != font.values[kSCI]) return false;
  // A candidate without a TF text fails against a font that has one, while a font without one
  // accepts every typeface.
  return !font.strings[kTF] || same_text(candidate.strings[kTF], font.strings[kTF]);
}

// A candidate is considered for the font only while it is unused and has
// the font's orientation.
bool available_for(const FontEntry& font, const FontEntry& candidate) {
  return !candidate.matched && candidate.values[kOR] == font.values[kOR];
}

long font_score(const FontEntry& font, int16_t ht, int16_t wd, int16_t st, int16_t wt,
                bool same_ss) {
  // HT dominates: 12 against 10 adds 160, where a WD difference of 2 and another ST together add
  // only 12.
  long score = 80 * difference(font.values[kHT], ht);
  score += difference(font.values[kWD], wd);
  if (font.values[kST] != st) score += 10;
  score += difference(font.values[kWT], wt);
  if (font.strings[kStringSS] && !same_ss) score += 80;
  return score;
}

long font_score(const FontEntry& font, const FontEntry& candidate) {
  return font_score(font, candidate.values[kHT], candidate.values[kWD], candidate.values[kST],
                    candidate.values[kWT],
                    same_text(candidate.strings[kStringSS], font.strings[kStringSS]));
}

StatusCode choose_font(const FontEntry& font, FontEntry* candidates, FontEntry** choice) {
  if (font.strings[kFS]) {
    for (FontEntry* candidate = candidates; candidate != nullptr;
         candidate = candidate->next.get()) {
      // SCI and TF are not looked at here, and the first hit in list order ends the search.
      if (available_for(font, *candidate) &&
          same_text(candidate->strings[kFS], font.strings[kFS])) {
        *choice = candidate;
        return kOk;
      }
    }
  }
  FontEntry* best = best_scored_candidate(font, candidates);
  if (best == nullptr) return kNoCandidateFont;
  *choice = best;
  return kOk;
}

void score_candidate(const FontEntry& font, FontEntry* candidate, FontEntry** best,
                     long* best_score) {
  if (!available_for(font, *candidate) || !comparable_with(font, *candidate)) return;
  long score = font_score(font, *candidate);
  // The null test lets the first candidate in whatever its score, since best_score starts at 0.
  // With <=, HT 11 and then 13 for a font of 12 both score 80 and the second one stays.
  if (*best == nullptr || score <= *best_score) {
    *best = candidate;
    *best_score = score;
  }
}

FontEntry* best_scored_candidate(const FontEntry& font, FontEntry* candidates) {
  FontEntry* best = nullptr;
  long best_score = 0;
  for (FontEntry* candidate = candidates; candidate != nullptr; candidate = candidate->next.get()) {
    score_candidate(font, candidate, &best, &best_score);
  }
  return best;
}

void transfer_font(MemoryBudget& memory, FontEntry& chosen, FontEntry& font) {
  take_font(memory, chosen, font);
  chosen.matched = true;
}

void take_font(MemoryBudget& memory, const FontEntry& chosen, FontEntry& font) {
  for (size_t i = 0; i < font.strings.size(); ++i) {
    // A slot the candidate leaves empty keeps the font's own text.
    if (chosen.strings[i]) take_text(memory, chosen.strings[i]->view(), font.strings[i]);
  }
  take_values(chosen.values, font);
}

// Ends count from first, not from the start of the buffer. Texts "AB" in slot 0 and "C" in slot 2
// give ends 2, 2, 3 and present 5. The bit is what tells an empty text from no text, as both leave
// the end unchanged. The ends are 16 bits wide, so one font's texts together must stay within
// 65535 characters.
PackedFont pack_font(const FontEntry& font, std::string& texts) {
  PackedFont packed;
  packed.first = static_cast<uint32_t>(texts.size());
  for (size_t i = 0; i < font.strings.size(); ++i) {
    if (font.strings[i]) {
      packed.present = static_cast<uint16_t>(packed.present | 1u << i);
      texts += font.strings[i]->view();
    }
    packed.ends[i] = static_cast<uint16_t>(texts.size() - packed.first);
  }
  packed.values = font.values;
  return packed;
}

void take_font(MemoryBudget& memory, const PackedFont& chosen, std::string_view texts,
               FontEntry& font) {
  // first is an offset, so the buffer may have grown and moved since the font was packed.
  const char* from = texts.data() + chosen.first;
  uint16_t start = 0;
  for (size_t i = 0; i < font.strings.size(); ++i) {
    uint16_t end = chosen.ends[i];
    if (chosen.present & (1u << i)) {
      take_text(memory, std::string_view(from + start, end - start), font.strings[i]);
    }
    start = end;
  }
  take_values(chosen.values, font);
}

}  // namespace prtupg
