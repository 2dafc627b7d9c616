/*
 * Passes stream calls to the shared buffer while the file is open, and answers false without
 * touching it otherwise.
 */
#include "platform/host_file_buffer.h"

#include "platform/host_errors.h"

namespace prtupg {

bool HostFileBuffer::read_line(std::string* line, size_t max_bytes) {
  if (!is_open()) {
    line->clear();
    return false;
  }
  return buffer_.read_line(*this, line, max_bytes);
}

bool HostFileBuffer::read_ahead(std::string* bytes) {
  if (!is_open()) {
    bytes->clear();
    return false;
  }
  return buffer_.read_ahead(*this, bytes);
}

bool HostFileBuffer::write(std::string_view bytes) {
  return is_open() && buffer_.write(*this, bytes);
}

bool HostFileBuffer::rewind() { return is_open() && buffer_.rewind(*this); }

bool HostFileBuffer::flush() { return is_open() && buffer_.flush(*this); }

// A failed flush ends it: the disk write is not asked for.
bool HostFileBuffer::sync() { return flush() && (sync_file() || fail("fsync", path_)); }

// The file is closed even after a failed flush, whose result still makes the answer false.
bool HostFileBuffer::close() {
  if (!is_open()) return false;
  bool flushed = flush();
  bool closed = close_file() || fail("close", path_);
  return flushed && closed;
}

}  // namespace prtupg
