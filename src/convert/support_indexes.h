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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/charge_trace.h"
#include "base/status_codes.h"
#include "convert/fonts_by_text.h"
#include "records/driver_record.h"

namespace prtupg {

struct Conversion;

// One model section of the manufacturers file as the lookup reads it.
struct IndexedModel {
  std::optional<std::string> maker;                   // its block's MFG text
  std::array<std::optional<std::string>, 6> strings;  // MOD, TBL, CLST, SLST, FF, DOWN
  int16_t cart = 0;
  ChargeTrace::Mark found;  // the charges of a lookup that stops here
};

// The sections of a font-name list up to the first that ends the search.
struct IndexedNameList {
  struct Section {
    std::optional<std::string> font_file;  // its FF text
    ChargeTrace::Mark found;               // the charges of a search that stops here
  };

  unsigned generation = 0;
  // For each NAM text, its first section.
  std::unordered_map<std::string, Section> first_section;
  ChargeTrace reading;          // a search's charges, from the list's start
  ChargeTrace::Mark not_found;  // those of a search through every section
};

// What the scored step of a choice compares a font by: its OR and SCI
// values and, when the font has one, its TF text.
struct ComparableKey {
  uint32_t values = 0;
  bool with_tf = false;
  std::string_view tf;  // views the TF text of a font of the index

  bool operator==(const ComparableKey&) const = default;
};
// (A hash of its own also has the standard library hash every lookup,
// where it would compare a small table's keys one by one.)
struct ComparableKeyHash {
  size_t operator()(const ComparableKey& key) const {
    return std::hash<std::string_view>{}(key.tf) * 31 + key.values * 2 + (key.with_tf ? 1 : 0);
  }
};

// A font file's fonts as loading the file gives them.
struct IndexedFontFile {
  unsigned generation = 0;
  StatusCode result = kOk;  // what loading it gives: 0, or -124
  std::unique_ptr<FontEntry> fonts;
  // The fonts of each FS text, in file order: the first step of a choice.
  FontsByText by_fs;
  // The fonts of each OR and SCI value, and of each OR and SCI value and TF
  // text, in file order: those the scored step may take.
  std::unordered_map<ComparableKey, std::vector<FontEntry*>, ComparableKeyHash> comparable;
  // The fonts a choice has marked matched since the list was handed out:
  // the only ones whose flags need clearing before it is handed out again.
  std::vector<FontEntry*> chosen;
  ChargeTrace::Mark loading;  // what loading it charges
};

// The roles a font list plays in one pass. A pass may hold the same font
// file in both roles at once, each with matched flags of its own, so each
// role has copies of its own.
enum class FontListRole { kDefault = 0, kNamed = 1 };

struct SupportIndexes {
  bool enabled = true;  // tests switch the indexes off to compare results

  bool mfg_indexed = false;
  std::vector<IndexedModel> models;
  std::optional<std::string> last_maker;  // the maker read last when nothing matches
  // For each MFG text, for each MOD text, the first model's position.
  std::unordered_map<std::string, std::unordered_map<std::string, size_t>> first_model;
  ChargeTrace mfg_reading;          // a lookup's charges, from the file's start
  ChargeTrace::Mark mfg_not_found;  // those of a lookup that finds nothing

  std::unordered_map<std::string, IndexedNameList> name_lists;
  std::array<std::unordered_map<std::string, IndexedFontFile>, 2> font_files;  // by role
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

// As choose_font over the list (none: no candidates), its first step from
// the list's index when it has one.
[[nodiscard]] StatusCode choose_candidate(const FontEntry& font, CandidateList* list,
                                          FontEntry** choice);
// As transfer_font, the candidate's mark recorded in the list's index.
void transfer_candidate(MemoryBudget& memory, CandidateList& list, FontEntry& chosen,
                        FontEntry& font);

// As find_printer_model, from the index of mfg_file (built at the first
// call, from the beginning of the file).
bool find_printer_model_indexed(Conversion& conversion, const DriverRecord& record);

// As load_font_file of the base name into the list, served from the index
// when the file was indexed since the last fetch.
[[nodiscard]] StatusCode load_font_candidates(Conversion& conversion, FontListRole role,
                                              std::string_view base_name, CandidateList& list);

// The index of the name list BASE.LST: from the index when it was indexed
// since the last fetch, otherwise the file is opened (as a name list is)
// and read. Null when the file cannot be had or read to its end.
const IndexedNameList* index_name_list(Conversion& conversion, std::string_view base_name);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_SUPPORT_INDEXES_H_
