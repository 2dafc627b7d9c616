// Run-length expansion used by packed, squeezed and most crunched members:
// 0x90 followed by a count N > 0 makes the previous byte appear N times in all;
// 0x90 followed by 0 stands for a literal 0x90.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_sink.h"

namespace pkxarc {

class Rle90Sink final : public ByteSink {
 public:
  // Accepts at most `max_input` coded bytes; more is reported as too_long.
  Rle90Sink(ByteSink& next, std::uint64_t max_input) : next_(next), max_input_(max_input) {}

  [[nodiscard]] Status write(std::span<const std::uint8_t> bytes) override;

  // Passes on what is buffered; a trailing marker without its count is corrupt.
  [[nodiscard]] Status finish();

 private:
  [[nodiscard]] Status emit(std::uint8_t byte, std::size_t count);
  [[nodiscard]] Status flush();

  ByteSink& next_;
  std::uint64_t max_input_;
  std::uint64_t seen_ = 0;
  Status error_ = Status::ok;
  bool marker_ = false;
  bool have_last_ = false;
  std::uint8_t last_ = 0;
  std::size_t used_ = 0;
  std::array<std::uint8_t, 4096> buffer_{};
};

// The coded size that data of `original_size` bytes can reach at most
// (every byte 0x90 doubles), plus slack; a longer stream is corrupt.
constexpr std::uint64_t rle90_max_coded_size(std::uint64_t original_size) {
  return 2 * original_size + 64;
}

// Expands a whole buffer into `out`.
Status rle90_decode(std::span<const std::uint8_t> coded, ByteSink& out);

}  // namespace pkxarc
