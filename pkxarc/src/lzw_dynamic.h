// The dynamic LZW of crunched method 8 and squashed method 9.
//
// Codes start 9 bits wide and grow by one bit whenever the next free code no
// longer fits, up to `max_bits` (12 for method 8, 13 for method 9). They are
// packed least significant bit first in groups: the reader takes as many
// bytes as the current width at a time (8 codes) and drops what is left of a
// group when the width changes or the table is cleared. Code 256 clears the
// table and returns to 9 bits; new strings get codes from 257 on.
#pragma once

#include <cstdint>
#include <span>

#include "byte_sink.h"

namespace pkxarc {

inline constexpr unsigned kCrunchMaxBits = 12;
inline constexpr unsigned kSquashMaxBits = 13;

// Decodes a whole LZW stream into `out`. `max_bits` is 12 or 13.
[[nodiscard]] Status lzw_dynamic_decode(std::span<const std::uint8_t> input, unsigned max_bits,
                                        ByteSink& out);

}  // namespace pkxarc
