// The 16-bit CRC stored in ARC member headers: polynomial x^16+x^15+x^2+1,
// processed least significant bit first (0xA001), initial value 0.
#pragma once

#include <cstdint>
#include <span>

namespace pkxarc {

std::uint16_t crc16_update(std::uint16_t crc, std::span<const std::uint8_t> bytes);

inline std::uint16_t crc16(std::span<const std::uint8_t> bytes) { return crc16_update(0, bytes); }

}  // namespace pkxarc
