// The host's side of the drives that are disk images: the image files,
// read only, and copies of their files where a child process can read
// them. The POSIX and Windows platforms each provide one.
#ifndef PRTUPG_PLATFORM_IMAGE_HOST_H_
#define PRTUPG_PLATFORM_IMAGE_HOST_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/fat_image.h"
#include "platform/platform.h"

namespace prtupg {

// A copy of a file of an image on the host, which lasts as long as the
// object.
class HostCopy {
 public:
  virtual ~HostCopy() = default;
  // The argument by which a child process finds the copy.
  virtual ChildArgument argument() const = 0;
};

class ImageHost {
 public:
  virtual ~ImageHost() = default;
  // Opens the image file for reading only. Null, with the cause in *error,
  // when it cannot be opened or is not a regular file.
  virtual std::shared_ptr<ImageSource> open_image(const std::string& host_path,
                                                  std::string* error) = 0;
  // Copies the rest of the stream into a file of the name in a new private
  // folder of the host, outside every drive. Null, with the cause in
  // *error, when that cannot be done.
  virtual std::unique_ptr<HostCopy> copy_out(std::string_view name, Stream& source,
                                             std::string* error) = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_IMAGE_HOST_H_
