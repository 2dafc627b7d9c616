// The Windows side of disk images and of the setup of the drives: image
// files opened read only, copies of their files in a folder of the user's
// temporary directory, the kinds of the paths a setting names, and the
// text of a DOSBox configuration. Paths are UTF-8 here, UTF-16 to Windows.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_IMAGES_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_IMAGES_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/drive_setup.h"
#include "platform/image_host.h"

namespace prtupg {

class Win32ImageHost final : public ImageHost {
 public:
  std::shared_ptr<ImageSource> open_image(const std::string& host_path,
                                          std::string* error) override;
  // The copy lies in a new folder "prtupg-image-PID-N" of the temporary
  // directory (GetTempPathW), removed with it.
  std::unique_ptr<HostCopy> copy_out(std::string_view name, Stream& source,
                                     std::string* error) override;
};

// UTF-8 as UTF-16.
std::wstring wide_from_utf8(std::string_view text);

// The host's answers for the drive setup; relative paths are taken from
// the working directory.
HostPaths win32_host_paths();

// The whole text of a file of at most `most` bytes; nullopt, with the
// cause in *error, when it cannot be read or is larger.
std::optional<std::string> read_host_text(const std::string& path, size_t most, std::string* error);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_IMAGES_H_
