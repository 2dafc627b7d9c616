// The buffering that the file streams of every platform share: lines read
// through a 64 KiB buffer, writes collected in it ("\n" written as "\r\n"
// in text mode), a failed write remembered so that flush() and close()
// report it, and a failed read remembered until the next rewind. The
// system's side is the FileAccess of the open file.
#ifndef PRTUPG_PLATFORM_STREAM_BUFFER_H_
#define PRTUPG_PLATFORM_STREAM_BUFFER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace prtupg {

// Reading, writing and positioning an open file. Each call that fails
// records its cause.
class FileAccess {
 public:
  // Reads up to `size` bytes: the count read, 0 at the end of the file, -1
  // after an error.
  virtual std::ptrdiff_t read_some(char* data, size_t size) = 0;
  // Writes all the bytes; false after an error.
  virtual bool write_all(const char* data, size_t size) = 0;
  // Moves the position back by `count` bytes; false after an error.
  virtual bool step_back(size_t count) = 0;
  // Moves the position to the start; false after an error.
  virtual bool seek_start() = 0;

 protected:
  ~FileAccess() = default;
};

class StreamBuffer {
 public:
  explicit StreamBuffer(FileMode mode);
  // Keeps the buffer for the next stream (see take_buffer).
  ~StreamBuffer();
  StreamBuffer(StreamBuffer&&) = default;
  StreamBuffer& operator=(StreamBuffer&&) = default;

  // The Stream operations (platform.h) on the file.
  bool read_line(FileAccess& file, std::string* line, size_t max_bytes);
  // Stream::read_ahead: every byte read ahead, after one read when none is.
  bool read_ahead(FileAccess& file, std::string* bytes);
  bool read_failed() const { return read_failed_; }
  bool write(FileAccess& file, std::string_view bytes);
  bool rewind(FileAccess& file);
  // Writes out what is pending; false when that or an earlier write failed.
  bool flush(FileAccess& file);

 private:
  // Writes the pending bytes out; false when that failed.
  bool drain(FileAccess& file);
  // Writes out what is pending before a read; false (a failed read) when
  // that failed.
  bool leave_writing(FileAccess& file);
  // Reads the next bytes into the empty buffer: 1, 0 at the end of the
  // file, -1 after an error.
  int refill(FileAccess& file);
  // Gives the bytes read ahead back to the file, before a write.
  bool leave_reading(FileAccess& file);
  bool append(FileAccess& file, const char* data, size_t size);

  bool text_;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;          // reading: the first byte not yet returned
  size_t end_ = 0;            // the end of the bytes read ahead, or pending
  bool writing_ = false;      // the buffer holds bytes to write, not read ahead
  bool failed_ = false;       // a write has failed
  bool read_failed_ = false;  // a read has failed since the open or the last rewind
  bool at_start_ = true;      // nothing read or written since the open or the last rewind
};

// A Stream (or ReplacementFile) that is a platform's buffered file: a File
// with the operations of a Stream, made from the arguments given.
template <typename Interface, typename File>
class FileStream : public Interface {
 public:
  template <typename... Arguments>
  explicit FileStream(Arguments&&... arguments) : file_(std::forward<Arguments>(arguments)...) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    return file_.read_line(line, max_bytes);
  }
  bool read_ahead(std::string* bytes, size_t) override { return file_.read_ahead(bytes); }
  bool read_failed() const override { return file_.read_failed(); }
  bool write(std::string_view bytes) override { return file_.write(bytes); }
  bool rewind() override { return file_.rewind(); }
  bool flush() override { return file_.flush(); }
  DosDateTime date_time() override { return file_.date_time(); }
  bool close() override { return file_.close(); }

 protected:
  File file_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_STREAM_BUFFER_H_
