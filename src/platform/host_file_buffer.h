// The buffered half of a stream on a host file (stream_buffer.h), which
// every system's FileBuffer shares: reading by lines and ahead, writing,
// rewinding, flushing, syncing and closing, over the system's own calls on
// the open file. Each failure records its cause with the host path.
#ifndef PRTUPG_PLATFORM_HOST_FILE_BUFFER_H_
#define PRTUPG_PLATFORM_HOST_FILE_BUFFER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host_path.h"
#include "platform/platform.h"
#include "platform/stream_buffer.h"

namespace prtupg {

class HostFileBuffer : protected FileAccess {
 public:
  HostFileBuffer(const HostFileBuffer&) = delete;
  HostFileBuffer& operator=(const HostFileBuffer&) = delete;

  bool read_line(std::string* line, size_t max_bytes);
  bool read_ahead(std::string* bytes);
  bool read_failed() const { return buffer_.read_failed(); }
  bool write(std::string_view bytes);
  bool rewind();
  bool flush();
  // Flushes and has the system write the file to the disk.
  bool sync();
  // Flushes and closes; false when either failed, or the file was not open.
  bool close();
  virtual bool is_open() const = 0;

 protected:
  // `path` is the host path, for the causes of failures.
  HostFileBuffer(FileMode mode, HostPath path) : buffer_(mode), path_(std::move(path)) {}
  ~HostFileBuffer() = default;

  // The system's calls on the open file: has its data written to the disk;
  // closes it (not open any more whatever the outcome). False when the call
  // failed, the system's error number telling why.
  virtual bool sync_file() = 0;
  virtual bool close_file() = 0;

  StreamBuffer buffer_;
  HostPath path_;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_FILE_BUFFER_H_
