#include "rle90.h"

#include <algorithm>
#include <limits>

namespace pkxarc {
namespace {
constexpr std::uint8_t kMarker = 0x90;
}

Status Rle90Sink::flush() {
  if (used_ == 0) {
    return Status::ok;
  }
  const Status status = next_.write(std::span(buffer_.data(), used_));
  used_ = 0;
  return status;
}

Status Rle90Sink::emit(std::uint8_t byte, std::size_t count) {
  while (count > 0) {
    if (used_ == buffer_.size()) {
      if (const Status status = flush(); status != Status::ok) {
        return status;
      }
    }
    const std::size_t n = std::min(count, buffer_.size() - used_);
    std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), n, byte);
    used_ += n;
    count -= n;
  }
  return Status::ok;
}

Status Rle90Sink::write(std::span<const std::uint8_t> bytes) {
  if (error_ != Status::ok) {
    return error_;
  }
  if (bytes.size() > max_input_ - seen_) {
    return error_ = Status::too_long;
  }
  seen_ += bytes.size();
  for (std::uint8_t byte : bytes) {
    Status status = Status::ok;
    if (marker_) {
      marker_ = false;
      if (byte == 0) {
        last_ = kMarker;
        have_last_ = true;
        status = emit(kMarker, 1);
      } else if (!have_last_) {
        status = Status::corrupt;  // a repeat with nothing to repeat
      } else {
        status = emit(last_, byte - 1U);
      }
    } else if (byte == kMarker) {
      marker_ = true;
    } else {
      last_ = byte;
      have_last_ = true;
      status = emit(byte, 1);
    }
    if (status != Status::ok) {
      return error_ = status;
    }
  }
  return Status::ok;
}

Status Rle90Sink::finish() {
  if (error_ != Status::ok) {
    return error_;
  }
  if (marker_) {
    return error_ = Status::truncated;
  }
  if (const Status status = flush(); status != Status::ok) {
    return error_ = status;
  }
  return Status::ok;
}

Status rle90_decode(std::span<const std::uint8_t> coded, ByteSink& out) {
  Rle90Sink sink(out, std::numeric_limits<std::uint64_t>::max());
  if (const Status status = sink.write(coded); status != Status::ok) {
    return status;
  }
  return sink.finish();
}

}  // namespace pkxarc
