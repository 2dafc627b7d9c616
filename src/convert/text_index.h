// Numbers by text, for the lookups a font choice makes for every font of
// every driver (the candidates of an FS text, the section of a name). The
// table is flat: an open-addressing table of the texts' hashes over one
// block of the texts, so that a lookup reads a few adjacent bytes where a
// node-based map would chase a node, a key and a list.
#ifndef PRTUPG_CONVERT_TEXT_INDEX_H_
#define PRTUPG_CONVERT_TEXT_INDEX_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prtupg {

class TextIndex {
 public:
  // Indexes the texts, each with its number.
  void build(const std::vector<std::pair<std::string_view, uint32_t>>& texts);
  // The numbers of exactly that text, in the order given; none when no
  // text is that.
  std::span<const uint32_t> find(std::string_view text) const;

 private:
  struct Entry {
    uint32_t hash = 0;
    uint32_t text = 0;  // where the text starts in texts_
    uint32_t length = 0;
    uint32_t first = 0;  // where its numbers start in numbers_
    uint32_t count = 0;  // 0: an empty entry
  };

  std::vector<Entry> entries_;     // a power of two of them, at most half in use
  std::string texts_;              // every distinct text, one after another
  std::vector<uint32_t> numbers_;  // the numbers of each text, text by text
};

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_TEXT_INDEX_H_
