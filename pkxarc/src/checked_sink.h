// Last stage before the destination: counts and checksums the decoded bytes
// and refuses any byte past the size the member header declares.
#pragma once

#include <cstdint>

#include "byte_sink.h"

namespace pkxarc {

class CheckedSink final : public ByteSink {
 public:
  CheckedSink(ByteSink& next, std::uint64_t limit) : next_(next), limit_(limit) {}

  [[nodiscard]] Status write(std::span<const std::uint8_t> bytes) override;

  std::uint64_t count() const { return count_; }
  std::uint16_t crc() const { return crc_; }

 private:
  ByteSink& next_;
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
  std::uint16_t crc_ = 0;
};

}  // namespace pkxarc
