#include "platform/stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace prtupg {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// The buffers of streams closed last, for the next ones: a run opens and
// closes two streams a driver, and the allocator would free and make 64 KiB
// again each time, merging its free lists whenever so much goes back.
constexpr size_t kSpareBuffers = 4;
struct SpareBuffers {
  std::unique_ptr<char[]> buffers[kSpareBuffers];
  size_t count = 0;
};
thread_local SpareBuffers spare_buffers;

std::unique_ptr<char[]> take_buffer() {
  if (spare_buffers.count > 0) return std::move(spare_buffers.buffers[--spare_buffers.count]);
  return std::unique_ptr<char[]>(new char[kBufferSize]);
}

}  // namespace

StreamBuffer::StreamBuffer(FileMode mode)
    : text_(mode == FileMode::kText), buffer_(take_buffer()) {}

StreamBuffer::~StreamBuffer() {
  if (buffer_ && spare_buffers.count < kSpareBuffers) {
    spare_buffers.buffers[spare_buffers.count++] = std::move(buffer_);
  }
}

bool StreamBuffer::leave_writing(FileAccess& file) {
  if (!writing_) return true;
  writing_ = false;
  if (drain(file)) return true;
  read_failed_ = true;
  return false;
}

int StreamBuffer::refill(FileAccess& file) {
  at_start_ = false;
  std::ptrdiff_t count = file.read_some(buffer_.get(), kBufferSize);
  start_ = end_ = 0;
  if (count < 0) {
    read_failed_ = true;
    return -1;
  }
  end_ = static_cast<size_t>(count);
  return count == 0 ? 0 : 1;
}

bool StreamBuffer::read_line(FileAccess& file, std::string* line, size_t max_bytes) {
  line->clear();
  if (max_bytes == 0 || !leave_writing(file)) return false;
  while (line->size() < max_bytes) {
    if (start_ == end_) {
      int read = refill(file);
      if (read < 0) {
        line->clear();
        return false;
      }
      if (read == 0) break;
    }
    const char* from = buffer_.get() + start_;
    size_t take = std::min(end_ - start_, max_bytes - line->size());
    const void* line_feed = std::memchr(from, '\n', take);
    if (line_feed != nullptr) {
      take = static_cast<size_t>(static_cast<const char*>(line_feed) - from) + 1;
    }
    line->append(from, take);
    start_ += take;
    if (line_feed != nullptr) return true;
  }
  return !line->empty();
}

bool StreamBuffer::read_ahead(FileAccess& file, std::string* bytes) {
  bytes->clear();
  if (!leave_writing(file)) return false;
  if (start_ == end_ && refill(file) <= 0) return false;
  bytes->assign(buffer_.get() + start_, end_ - start_);
  start_ = end_;
  return true;
}

bool StreamBuffer::write(FileAccess& file, std::string_view bytes) {
  if (failed_) return false;
  if (!writing_) {
    if (!leave_reading(file)) return false;
    writing_ = true;
  }
  if (!text_) return append(file, bytes.data(), bytes.size());
  while (!bytes.empty()) {
    size_t line_feed = bytes.find('\n');
    if (line_feed == std::string_view::npos) return append(file, bytes.data(), bytes.size());
    if (!append(file, bytes.data(), line_feed) || !append(file, "\r\n", 2)) return false;
    bytes.remove_prefix(line_feed + 1);
  }
  return true;
}

bool StreamBuffer::append(FileAccess& file, const char* data, size_t size) {
  while (size > 0) {
    if (end_ == kBufferSize && !drain(file)) return false;
    size_t take = std::min(size, kBufferSize - end_);
    std::memcpy(buffer_.get() + end_, data, take);
    end_ += take;
    data += take;
    size -= take;
  }
  return true;
}

bool StreamBuffer::drain(FileAccess& file) {
  size_t size = end_;
  end_ = 0;
  if (size == 0) return true;
  at_start_ = false;
  if (file.write_all(buffer_.get(), size)) return true;
  failed_ = true;
  return false;
}

bool StreamBuffer::leave_reading(FileAccess& file) {
  size_t unread = end_ - start_;
  start_ = end_ = 0;
  return unread == 0 || file.step_back(unread);
}

bool StreamBuffer::rewind(FileAccess& file) {
  bool drained = true;
  if (writing_) {
    writing_ = false;
    drained = drain(file);
  }
  start_ = end_ = 0;
  read_failed_ = false;
  // A file rewound for every driver and read from its index is not moved.
  if (at_start_) return drained;
  at_start_ = file.seek_start();
  return at_start_ && drained;
}

bool StreamBuffer::flush(FileAccess& file) { return (!writing_ || drain(file)) && !failed_; }

}  // namespace prtupg
