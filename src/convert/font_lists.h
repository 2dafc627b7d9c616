// Where the candidates for a driver font come from. A font without a source
// name (SRCN) is matched against the driver's default font file; a font with
// one is looked up in a font-name list (NAME.LST), which names the font
// file (NAME.FFF) that holds that source's fonts: the CLST list for a font
// without SRCF, the SLST list for a font with one.
#ifndef PRTUPG_CONVERT_FONT_LISTS_H_
#define PRTUPG_CONVERT_FONT_LISTS_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "base/status_codes.h"
#include "platform/platform.h"
#include "records/driver_record.h"

namespace prtupg {

struct Conversion;
struct Diskettes;
struct IndexedNameList;

// The two font-name lists of a driver, each open (as a file, or as its
// index) or absent.
struct NameLists {
  std::unique_ptr<Stream> clst;
  std::unique_ptr<Stream> slst;
  const IndexedNameList* clst_index = nullptr;
  const IndexedNameList* slst_index = nullptr;

  bool any_open() const { return clst || slst || clst_index || slst_index; }
};

// Results of find_font_file other than its failure codes.
inline constexpr int kFontNeedsNoList = 0;  // the default font file serves
inline constexpr int kFoundInSlst = 1;
inline constexpr int kFoundInClst = 2;

// Finds the font file for the font: 0 with *font_file set to
// default_font_name when the font has no SRCN string; 1 (SLST list) or 2
// (CLST list) with *font_file set to the base name that the list's matching
// section gives. A source name of the pluggable-cartridge kind is first
// replaced in the font by its canonical form. Fails with -114 (the list the
// font needs is not open), -115 (no memory for the canonical name) or -116
// (the name is in no section of the list; two lines go to the log). A list
// that cannot be rewound or read gives the end of the run with -109 (CLST)
// or -110.
Status find_font_file(Conversion& conversion, NameLists& lists, FontEntry& font,
                      std::string* font_file);

// Loads the font file BASE.FFF into a fresh font list: one FontEntry per
// section, ordinals from 1. The list the reference held is released once
// the file is open. Returns 0, -107 when the file cannot be had (the list
// is then unchanged) or read to its end (the list is then empty), -33 when
// no entry could be made, or -124 for a section without a known keyword
// (the entries before it stay); or the end of the run that a fetch of the
// file met.
Status load_font_file(Diskettes& diskettes, std::unique_ptr<FontEntry>& list,
                      std::string_view base_name);

// The reading of load_font_file: the sections of the open file appended to
// the empty list, with the same results but -107 for a read error only.
[[nodiscard]] StatusCode read_font_file(MemoryBudget& memory, Stream& file,
                                        std::unique_ptr<FontEntry>& list);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_FONT_LISTS_H_
