#include "checked_sink.h"

#include "crc16.h"

namespace pkxarc {

Status CheckedSink::write(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > limit_ - count_) {
    return Status::too_long;
  }
  count_ += bytes.size();
  crc_ = crc16_update(crc_, bytes);
  return next_.write(bytes);
}

}  // namespace pkxarc
