// The parts of the member writer that every system shares: the buffer in
// front of the temporary file.
#include <algorithm>
#include <cerrno>

#include "member_writer.h"

namespace pkxarc {

MemberWriter::~MemberWriter() { abandon(); }

Status MemberWriter::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    return fail("write", EBADF);
  }
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) {
      if (const Status status = flush(); status != Status::ok) {
        return status;
      }
    }
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::copy_n(bytes.begin(), n, buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += n;
    bytes = bytes.subspan(n);
  }
  return Status::ok;
}

}  // namespace pkxarc
