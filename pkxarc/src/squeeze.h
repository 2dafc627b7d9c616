// Huffman decoding of squeezed members (method 4, before run-length expansion).
//
// Layout: a little-endian 16-bit node count (0 to 256), that many nodes of two
// signed little-endian 16-bit children (for bit 0 and bit 1), then the code
// bits, least significant bit of each byte first, starting at node 0.
// A child >= 0 is the index of another node; a child < 0 is a leaf holding
// -(child + 1): a byte value 0..255, or 256 for the end of the data.
// An empty table means empty data.
#pragma once

#include <cstdint>
#include <span>

#include "byte_sink.h"

namespace pkxarc {

[[nodiscard]] Status unsqueeze(std::span<const std::uint8_t> input, ByteSink& out);

}  // namespace pkxarc
