// A file on a disk image as a read-only Stream, read through the image's
// cluster chain 64 KiB at a time.
#ifndef PRTUPG_PLATFORM_IMAGE_STREAM_H_
#define PRTUPG_PLATFORM_IMAGE_STREAM_H_

#include <functional>
#include <memory>
#include <string>

#include "platform/fat_image.h"
#include "platform/platform.h"
#include "platform/stream_buffer.h"

namespace prtupg {

class ImageStream final : public Stream, private FileAccess {
 public:
  // Told why a read or a write failed.
  using FailureSink = std::function<void(const std::string& reason)>;

  ImageStream(std::shared_ptr<const FatVolume> volume, ImageFile file, FileMode mode,
              FailureSink failed)
      : volume_(std::move(volume)),
        file_(std::move(file)),
        buffer_(mode),
        failed_(std::move(failed)) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    return buffer_.read_line(*this, line, max_bytes);
  }
  bool read_failed() const override { return buffer_.read_failed(); }
  // A disk image is never written.
  bool write(std::string_view) override { return write_all(nullptr, 0); }
  bool rewind() override { return buffer_.rewind(*this); }
  bool flush() override { return true; }
  DosDateTime date_time() override { return file_.entry.date_time; }
  bool close() override { return true; }

 private:
  std::ptrdiff_t read_some(char* data, size_t size) override;
  bool write_all(const char*, size_t) override {
    failed_(file_.entry.name + ": a disk image is only read");
    return false;
  }
  bool step_back(size_t count) override {
    position_ -= count;
    return true;
  }
  bool seek_start() override {
    position_ = 0;
    return true;
  }

  std::shared_ptr<const FatVolume> volume_;
  ImageFile file_;
  StreamBuffer buffer_;
  FailureSink failed_;
  uint64_t position_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_IMAGE_STREAM_H_
