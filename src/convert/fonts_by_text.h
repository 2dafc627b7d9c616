// The fonts of a font file by one of their texts (the FS text), for the
// first step of a font choice, which looks a text up for every font of
// every driver. The table is flat: an open-addressing table of the texts'
// hashes over one block of the texts, so that a lookup reads a few adjacent
// bytes where a node-based map would chase a node, a key and a list.
#ifndef PRTUPG_CONVERT_FONTS_BY_TEXT_H_
#define PRTUPG_CONVERT_FONTS_BY_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/driver_record.h"

namespace prtupg {

class FontsByText {
 public:
  // Indexes the fonts of the list that have a text in the string slot.
  void build(FontEntry* fonts, size_t slot);
  // The fonts with exactly that text, in list order; none when no font has it.
  std::span<FontEntry* const> find(std::string_view text) const;

 private:
  struct Entry {
    uint32_t hash = 0;
    uint32_t text = 0;  // where the text starts in texts_
    uint32_t length = 0;
    uint32_t first = 0;  // where its fonts start in fonts_
    uint32_t count = 0;  // 0: an empty entry
  };

  std::vector<Entry> entries_;     // a power of two of them, at most half in use
  std::string texts_;              // every distinct text, one after another
  std::vector<FontEntry*> fonts_;  // the fonts of each text, text by text
};

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_FONTS_BY_TEXT_H_
