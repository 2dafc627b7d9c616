// The early 12-bit LZW "crunch" of methods 5, 6 and 7.
//
// Every code is 12 bits; two codes share three bytes, high nibble first:
// code1 = b0 << 4 | b1 >> 4, code2 = (b1 & 15) << 8 | b2. A code is the slot
// of its string in a 4096-slot table whose slots are chosen by hashing the
// (prefix code, next byte) pair, single bytes included, so decoder and encoder
// must place every string exactly alike. The table never resets; once all
// slots are used no more strings are added.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "byte_sink.h"

namespace pkxarc {

enum class HashVariant : std::uint8_t {
  midsquare,       // methods 5 and 6: middle 12 bits of the squared key
  multiplicative,  // method 7: key * 15073, low 12 bits
};

class HashedStringTable {
 public:
  static constexpr unsigned kSize = 4096;
  static constexpr std::uint16_t kNoPrefix = 0xFFFF;

  // Holds the 256 single-byte strings, placed in byte order.
  explicit HashedStringTable(HashVariant variant);

  bool full() const { return count_ == kSize; }
  bool used(unsigned code) const { return used_[code]; }
  std::uint16_t prefix(unsigned code) const { return prefix_[code]; }
  std::uint8_t suffix(unsigned code) const { return suffix_[code]; }

  // Places the string `prefix` + `suffix` and returns its code. Requires !full().
  // A taken home slot sends the string to the first free slot from 101 past
  // the end of that slot's collision chain, linked on to the chain.
  unsigned add(std::uint16_t prefix, std::uint8_t suffix);

  // The code of `prefix` + `suffix` as an encoder looks it up, or -1.
  int find(std::uint16_t prefix, std::uint8_t suffix) const;

 private:
  unsigned home(std::uint16_t prefix, std::uint8_t suffix) const;

  HashVariant variant_;
  unsigned count_ = 0;
  std::array<bool, kSize> used_{};
  std::array<std::uint16_t, kSize> next_{};  // 0 ends a collision chain
  std::array<std::uint16_t, kSize> prefix_{};
  std::array<std::uint8_t, kSize> suffix_{};
};

// Decodes a whole member's LZW stream into `out` (no run-length stage).
[[nodiscard]] Status lzw_hashed_decode(std::span<const std::uint8_t> input, HashVariant variant,
                                       ByteSink& out);

}  // namespace pkxarc
