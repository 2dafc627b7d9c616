// Destination of decoded bytes. Decoders push their output through a chain of
// sinks (run-length expansion, CRC and size check, file), so that nothing ever
// has to hold a whole member in memory and every stage can refuse more data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "status.h"

namespace pkxarc {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual Status write(std::span<const std::uint8_t> bytes) = 0;
};

// Keeps everything written; for tests and in-memory use.
class VectorSink final : public ByteSink {
 public:
  [[nodiscard]] Status write(std::span<const std::uint8_t> bytes) override {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return Status::ok;
  }
  std::vector<std::uint8_t> data;
};

// Discards everything written.
class NullSink final : public ByteSink {
 public:
  [[nodiscard]] Status write(std::span<const std::uint8_t>) override { return Status::ok; }
};

}  // namespace pkxarc
