// Indexes over the support files that a run reads again and again: the
// manufacturers file (scanned for every driver), the font-name lists
// (scanned for every font with a source name) and the font files (loaded
// afresh for every font a list sends to them, and once per pass for the
// default font file).
//
// Each index gives exactly what reading the file afresh gives: the same
// first match in file order, the same end of a search at a section without
// a known keyword, candidate lists with every matched flag clear. A file is
// indexed only from an open that fetched nothing, and every index of a
// file that a fetch from diskette may have replaced is dropped (the
// diskettes' fetch_generation moves on with every extractor run), so the
// next use opens the file again, with its stamp test, as reading afresh
// would.
// Indexes hold their own copies of the texts, not charged to the budget.
// What a use of an index charges is what reading the file charges, block
// by block: each index keeps the trace of its own reading and charges the
// run's budget again from it (charge_again), so that the memory figures
// and the point where memory runs short do not depend on the indexes.
#ifndef PRTUPG_CONVERT_SUPPORT_INDEXES_H_
#define PRTUPG_CONVERT_SUPPORT_INDEXES_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/charge_trace.h"
#include "base/status.h"
#include "base/status_codes.h"
#include "convert/font_matching.h"
#include "convert/text_index.h"
#include "records/driver_record.h"
#include "records/text_hash.h"

namespace prtupg {

struct Conversion;

// Maps keyed by a text that a view of a text can look up, without a copy of
// the text for every lookup.
struct TextKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return text_hash(text); }
};
template <class Value>
using TextKeyMap = std::unordered_map<std::string, Value, TextKeyHash, std::equal_to<>>;

// One model section of the manufacturers file as the lookup reads it.
struct IndexedModel {
  std::optional<std::string> maker;                   // its block's MFG text
  std::array<std::optional<std::string>, 6> strings;  // MOD, TBL, CLST, SLST, FF, DOWN
  int16_t cart = 0;
  ChargeTrace::Mark found;  // the charges of a lookup that stops here
};

// The sections of a font-name list up to the first that ends the search.
struct IndexedNameList {
  // A section that has a NAM text.
  struct Section {
    std::string name;                      // its NAM text
    std::optional<std::string> font_file;  // its FF text
    ChargeTrace::Mark found;               // the charges of a search that stops here
  };

  unsigned generation = 0;
  std::vector<Section> sections;  // in file order
  TextIndex by_name;              // the sections of each NAM text: the first one counts
  ChargeTrace reading;            // a search's charges, from the list's start
  ChargeTrace::Mark not_found;    // those of a search through every section
};

// What a choice compares of a candidate of an indexed font file, packed, so
// that weighing the candidates reads a few adjacent bytes of each.
struct IndexedCandidate {
  FontEntry* font = nullptr;  // the font as loading the file gives it
  int16_t orientation = 0;    // its OR value
  int16_t ht = 0;
  int16_t wd = 0;
  int16_t st = 0;
  int16_t wt = 0;
  uint32_t ss = 0;  // its SS text, as the first candidate with that text; kNoText: none
};
inline constexpr uint32_t kNoText = UINT32_MAX;

// A font file's fonts as loading the file gives them.
struct IndexedFontFile {
  unsigned generation = 0;
  StatusCode result = kOk;  // what loading it gives: 0, or -124
  std::unique_ptr<FontEntry> fonts;
  std::vector<IndexedCandidate> candidates;  // the fonts in file order
  // What a transfer takes of each candidate, by position, over the texts of
  // them all: a transfer reads a few adjacent bytes, not the font's record.
  std::vector<PackedFont> packed;
  std::string packed_texts;
  // The candidates of each FS text, in file order: the first step of a
  // choice; and of each SS and TF text, which the first of each stands for.
  TextIndex by_fs;
  TextIndex by_ss;
  TextIndex by_tf;
  // The candidates of each OR and SCI value, and of each OR and SCI value
  // and TF text, in file order: those the scored step may take (see
  // comparable_key in support_indexes.cc).
  std::unordered_map<uint64_t, std::vector<uint32_t>> comparable;
  // The candidates a choice took since the list was handed out, by
  // position, and their positions: the only flags to clear before the list
  // is handed out again.
  std::vector<uint8_t> matched;
  std::vector<uint32_t> chosen;
  ChargeTrace::Mark loading;  // what loading it charges
};

// The roles a font list plays in one pass. A pass may hold the same font
// file in both roles at once, each with matched flags of its own, so each
// role has an index of its own.
enum class FontListRole { kDefault = 0, kNamed = 1 };

struct SupportIndexes {
  bool enabled = true;  // tests switch the indexes off to compare results

  bool mfg_indexed = false;
  std::vector<IndexedModel> models;
  std::optional<std::string> last_maker;  // the maker read last when nothing matches
  // For each MFG text, for each MOD text, the first model's position.
  TextKeyMap<TextKeyMap<size_t>> first_model;
  ChargeTrace mfg_reading;          // a lookup's charges, from the file's start
  ChargeTrace::Mark mfg_not_found;  // those of a lookup that finds nothing

  TextKeyMap<IndexedNameList> name_lists;
  std::array<TextKeyMap<IndexedFontFile>, 2> font_files;  // by role
};

// A candidate list handed to the matching: loaded for this use (owned), or
// an index's copy with every matched flag clear, charged as the loaded list
// would be while it is held.
struct CandidateList {
  std::unique_ptr<FontEntry> owned;
  FontEntry* first = nullptr;
  IndexedFontFile* indexed = nullptr;  // the index whose copy it is
  Block charge;                        // an index's copy: the blocks of the list it stands for

  void clear(MemoryBudget& memory);
};

// A candidate a choice took: its font, and for an index's copy its
// position in the file.
struct CandidateChoice {
  FontEntry* font = nullptr;
  uint32_t position = 0;
};

// As choose_font over the list (none: no candidates), from the list's index
// when it has one, which weighs only the candidates that can qualify.
[[nodiscard]] StatusCode choose_candidate(const FontEntry& font, const CandidateList* list,
                                          CandidateChoice* choice);
// As transfer_font, the candidate's mark kept in the list's index.
void transfer_candidate(MemoryBudget& memory, CandidateList& list, const CandidateChoice& choice,
                        FontEntry& font);

// As find_printer_model, from the index of mfg_file (built at the first
// call, from the beginning of the file).
Status find_printer_model_indexed(Conversion& conversion, const DriverRecord& record);

// As load_font_file of the base name into the list, served from the index
// when the file was indexed since the last fetch.
Status load_font_candidates(Conversion& conversion, FontListRole role, std::string_view base_name,
                            CandidateList& list);

// The index of the name list BASE.LST: from the index when it was indexed
// since the last fetch, otherwise the file is opened (as a name list is)
// and read. *list is null when the file cannot be had or read to its end;
// the result is 0, or the end of the run that a fetch of the file met.
Status index_name_list(Conversion& conversion, std::string_view base_name,
                       const IndexedNameList** list);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_SUPPORT_INDEXES_H_
