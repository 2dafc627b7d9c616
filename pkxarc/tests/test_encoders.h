// Small encoders and archive builders for tests: they make inputs for the
// decoders that the archiver at hand cannot (methods 1, 5, 6, 7, forced table
// clears) and build headers byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lzw_hashed.h"

namespace pkxarc::test {

using Bytes = std::vector<std::uint8_t>;

Bytes to_bytes(std::string_view text);

// Deterministic noise.
Bytes pseudo_random(std::size_t size, std::uint32_t seed);

// Runs of 3 to 255 become byte, 0x90, count; 0x90 itself becomes 0x90, 0.
Bytes rle90_encode(std::span<const std::uint8_t> data);

Bytes lzw_hashed_encode(std::span<const std::uint8_t> data, HashVariant variant);

// Huffman codes as the unsqueezer reads them: a tree with a leaf for every
// byte value the data holds and one for the end, node 0 its root (so data
// that holds all 256 values gives the largest table, 256 nodes).
Bytes squeeze_encode(std::span<const std::uint8_t> data);

// `clear_every` > 0 emits a clear code after that many codes, table full or not.
Bytes lzw_dynamic_encode(std::span<const std::uint8_t> data, unsigned max_bits,
                         std::size_t clear_every = 0);

// Packs a given code sequence as the dynamic LZW reader expects it, widths
// following the table as if each code after the first defined a string.
Bytes pack_dynamic_codes(const std::vector<unsigned>& codes, unsigned max_bits);

// Member data for methods 1 to 9; empty for others.
Bytes encode_for_method(std::uint8_t method, std::span<const std::uint8_t> original,
                        std::size_t clear_every = 0);

struct Member {
  std::uint8_t method = 2;
  std::string name;
  Bytes data;  // as stored
  std::uint16_t crc = 0;
  std::uint32_t original_size = 0;
  std::uint16_t dos_date = 0x5A21;  // 2025-01-01
  std::uint16_t dos_time = 0x6000;  // 12:00:00
};

// A member holding `original` coded with `method`, with matching CRC and size.
Member make_member(std::uint8_t method, std::string name, std::span<const std::uint8_t> original);

// Header and data of one member (25-byte header for method 1).
Bytes member_bytes(const Member& member);

// The members followed by the end marker.
Bytes archive_of(const std::vector<Member>& members);

}  // namespace pkxarc::test
