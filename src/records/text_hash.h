// A hash of a text for the program's own tables of texts: eight bytes at a
// time, inline, for the short names and font texts that are looked up for
// every font of every driver.
#ifndef PRTUPG_RECORDS_TEXT_HASH_H_
#define PRTUPG_RECORDS_TEXT_HASH_H_

#include <cstdint>
#include <cstring>
#include <string_view>

namespace prtupg {

inline uint64_t text_hash(std::string_view text) {
  constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9ull;
  const char* at = text.data();
  size_t size = text.size();
  auto load = [at](size_t from, size_t bytes) {
    uint64_t word = 0;
    std::memcpy(&word, at + from, bytes);
    return word;
  };
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
  uint64_t last;  // the last bytes of the text, read again where words overlap
  if (size >= 8) {
    for (size_t from = 0; from + 8 < size; from += 8) {
      hash = (hash ^ load(from, 8)) * kMultiplier;
      hash ^= hash >> 29;
    }
    last = load(size - 8, 8);
  } else if (size >= 4) {
    last = load(0, 4) | load(size - 4, 4) << 32;
  } else {
    last = 0;
    for (size_t i = 0; i < size; ++i)
      last |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  }
  hash = (hash ^ last) * kMultiplier;
  hash ^= hash >> 32;
  hash *= 0x94D049BB133111EBull;
  return hash ^ (hash >> 29);
}

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_TEXT_HASH_H_
