#include "squeeze.h"

#include <array>
#include <cstddef>

namespace pkxarc {
namespace {

constexpr int kMaxNodes = 256;
constexpr int kEndOfData = 256;

int read_i16(std::span<const std::uint8_t> input, std::size_t offset) {
  const unsigned value = input[offset] | (static_cast<unsigned>(input[offset + 1]) << 8);
  return value >= 0x8000U ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

}  // namespace

Status unsqueeze(std::span<const std::uint8_t> input, ByteSink& out) {
  if (input.size() < 2) {
    return Status::truncated;
  }
  const int node_count = read_i16(input, 0);
  if (node_count < 0 || node_count > kMaxNodes) {
    return Status::corrupt;
  }
  if (node_count == 0) {
    return Status::ok;
  }
  const auto nodes = static_cast<std::size_t>(node_count);
  if (input.size() - 2 < 4 * nodes) {
    return Status::truncated;
  }

  std::array<std::array<std::int16_t, 2>, kMaxNodes> tree{};
  for (std::size_t i = 0; i < nodes; ++i) {
    for (std::size_t side = 0; side < 2; ++side) {
      const int child = read_i16(input, 2 + 4 * i + 2 * side);
      if (child >= node_count || child < -(kEndOfData + 1)) {
        return Status::corrupt;
      }
      tree[i][side] = static_cast<std::int16_t>(child);
    }
  }

  std::array<std::uint8_t, 4096> buffer{};
  std::size_t used = 0;
  std::size_t node = 0;
  bool ended = false;
  for (std::size_t pos = 2 + 4 * nodes; pos < input.size() && !ended; ++pos) {
    const unsigned byte = input[pos];
    for (unsigned bit = 0; bit < 8; ++bit) {
      const int child = tree[node][(byte >> bit) & 1U];
      if (child >= 0) {
        node = static_cast<std::size_t>(child);
        continue;
      }
      const int value = -(child + 1);
      if (value == kEndOfData) {
        ended = true;
        break;
      }
      buffer[used++] = static_cast<std::uint8_t>(value);
      node = 0;
      if (used == buffer.size()) {
        if (const Status status = out.write(buffer); status != Status::ok) {
          return status;
        }
        used = 0;
      }
    }
  }
  // Data that runs out without the end code is accepted; the size and CRC
  // checks of the member decide whether it is complete.
  return out.write(std::span(buffer.data(), used));
}

}  // namespace pkxarc
