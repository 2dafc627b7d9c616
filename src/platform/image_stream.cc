/*
 * Serves the stream buffer's reads from the volume, at a position that rewinding and stepping back
 * also move.
 */
#include "platform/image_stream.h"

#include <algorithm>

namespace prtupg {

std::ptrdiff_t ImageStream::read_some(char* data, size_t size) {
  // The min keeps the unsigned difference from wrapping when the position is past the end.
  const uint64_t left = file_.entry.size - std::min<uint64_t>(position_, file_.entry.size);
  const size_t count = static_cast<size_t>(std::min<uint64_t>(size, left));
  if (count == 0) return 0;
  std::string error;
  if (!volume_->read(file_, position_, data, count, &error)) {
    failed_(error);
    return -1;
  }
  position_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace prtupg
