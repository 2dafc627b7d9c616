#include "crc16.h"

#include <array>

namespace pkxarc {
namespace {

constexpr std::array<std::uint16_t, 256> make_table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned value = i;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1U) != 0 ? (value >> 1) ^ 0xA001U : value >> 1;
    }
    table[i] = static_cast<std::uint16_t>(value);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = make_table();

}  // namespace

std::uint16_t crc16_update(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  unsigned value = crc;
  for (std::uint8_t byte : bytes) {
    value = (value >> 8) ^ kTable[(value ^ byte) & 0xFFU];
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace pkxarc
