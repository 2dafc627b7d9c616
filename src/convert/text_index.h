// Numbers by text, for the lookups a font choice makes for every font of
// every driver (the candidates of an FS text, the section of a name). The
// table is flat: an open-addressing table of the texts' hashes, each entry
// holding the first bytes of its text and, for a text of one number, that
// number, so that most lookups read one entry where a node-based map would
// chase a node, a key and a list.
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
  static constexpr size_t kHeadBytes = 20;
  struct Entry {
    uint32_t hash = 0;
    uint32_t length = 0;
    uint32_t first = 0;          // its one number, or where its numbers start in numbers_
    uint32_t count = 0;          // 0: an empty entry
    uint32_t rest = 0;           // where its bytes after the head start in rests_
    char head[kHeadBytes] = {};  // its first bytes, the rest zero
  };

  std::vector<Entry> entries_;     // a power of two of them, at most half in use
  std::string rests_;              // the bytes after the head of each long text
  std::vector<uint32_t> numbers_;  // the numbers of each text of several, text by text
};

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_TEXT_INDEX_H_
