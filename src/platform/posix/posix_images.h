// The POSIX side of disk images and of the setup of the drives: image
// files opened read only, the kinds of the paths a setting names, and the
// text of a DOSBox configuration.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_IMAGES_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_IMAGES_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/drive_setup.h"
#include "platform/fat_image.h"

namespace prtupg {

// Opens the image file read only (a symbolic link is followed: nothing is
// ever written through it). Null, with the cause in *error, when it cannot
// be opened or is no regular file.
std::shared_ptr<ImageSource> open_host_image(const std::string& path, std::string* error);

// The host's answers for the drive setup; relative paths are taken from
// the working directory.
HostPaths posix_host_paths();

// The whole text of a file of at most `most` bytes; nullopt, with the
// cause in *error, when it cannot be read or is larger.
std::optional<std::string> read_host_text(const std::string& path, size_t most, std::string* error);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_IMAGES_H_
