// The drives that are disk images, in front of a host platform: a letter
// that stands for one or more diskette images (DOSDRIVE_A=DISK1.IMG, a
// DOSBox imgmount) is read here; every other operation goes to the host
// platform as it is.
//
// An image drive is read only: its files open for reading (kRead), its
// directories list and can be made its current directory; a write, a
// rename, a removal on it fails, and it cannot be the current drive, so
// that the lock and every write stay on a folder drive. A drive of several
// images finds a file on the first image that holds it, as if that
// diskette were in the drive, and lists the files of all of them. A file
// on an image given to a child process is copied whole into a private
// folder of the host first, and the child gets that copy's path.
//
// What is known of the images is read afresh after each key, since the
// user may change an image file at a prompt. A damaged image or file makes
// the operation fail with the image's path and what is wrong.
#ifndef PRTUPG_PLATFORM_IMAGE_PLATFORM_H_
#define PRTUPG_PLATFORM_IMAGE_PLATFORM_H_

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_map.h"
#include "platform/drive_setup.h"
#include "platform/fat_image.h"
#include "platform/image_host.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace prtupg {

class ImagePlatform final : public PlatformWrapper {
 public:
  // The drives of the setup in front of the host platform, whose host side
  // of images `host` is.
  ImagePlatform(std::unique_ptr<Platform> base, ImageHost& host, const DriveSetup& setup);
  // The same with a host side of its own.
  ImagePlatform(std::unique_ptr<Platform> base, std::unique_ptr<ImageHost> host,
                const DriveSetup& setup)
      : ImagePlatform(std::move(base), *host, setup) {
    owned_host_ = std::move(host);
  }

  bool select_drive(int drive) override;
  std::string current_directory(int drive) override;
  bool change_directory(std::string_view dos_path) override;
  DriveMapping drive_mapping(int drive) override;

  std::unique_ptr<Stream> open_file(std::string_view dos_path, OpenMode mode,
                                    FileMode file_mode) override;
  using Platform::create_replacement;
  std::unique_ptr<ReplacementFile> create_replacement(std::string_view dos_path,
                                                      std::string_view permissions_of) override;
  bool rename_file(std::string_view from, std::string_view to) override;
  bool replace_file(std::string_view from, std::string_view to) override;
  bool remove_file(std::string_view dos_path) override;
  bool remove_file_after_commit(std::string_view dos_path) override;
  bool sync_directory(std::string_view dos_path) override;
  std::vector<std::string> find_files(std::string_view pattern) override;
  bool file_writable(std::string_view dos_path) override;
  std::vector<NameEntry> entries_named(std::string_view dos_path) override;
  bool folder_writable(std::string_view dos_path) override;
  bool commit_pending() override { return forwarded(base().commit_pending()); }
  bool begin_commit() override { return forwarded(base().begin_commit()); }
  bool lock_current_directory() override { return forwarded(base().lock_current_directory()); }
  PlatformError last_error() override;

  std::optional<uint8_t> read_key(bool echo) override;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override;

 private:
  struct Image {
    std::string path;
    std::shared_ptr<const FatVolume> volume;  // once read
    std::string error;                        // why it could not be read
    bool read = false;
  };
  // A DOS path on an image drive: the drive and the absolute components.
  struct Place {
    int drive = 0;
    std::vector<std::string> components;
  };

  // The place of a path on an image drive; nullopt for a path on another
  // drive or a malformed one.
  std::optional<Place> image_place(std::string_view dos_path);
  bool is_image_drive(int drive) const;
  // The volume of the image, read when it is not known; null when it
  // cannot be read (image.error says why).
  const FatVolume* volume(Image& image);
  // The file at the place on the first image that holds it; null, with the
  // cause recorded, when none does or it is damaged.
  std::unique_ptr<Stream> open_on_image(const Place& place, FileMode mode);
  // Lists the place's directory on each of its drive's images that holds
  // it, in order, until `each` returns true; false when none holds it, with
  // the first damaged image and what is wrong in *cause.
  bool list_on_images(const Place& place,
                      const std::function<bool(const std::vector<ImageEntry>&)>& each,
                      std::string* cause);
  // The operation refused on an image drive, otherwise the platform
  // below's result of `forward`.
  template <typename Forward>
  bool unless_on_image(std::string_view operation, std::string_view dos_path, Forward forward) {
    if (std::optional<Place> place = image_place(dos_path)) return refuse(operation, *place);
    return forwarded(forward());
  }
  // Records that the operation would write to the drive's images.
  bool refuse(std::string_view operation, const Place& place);
  // Records a failure of the images; returns false.
  bool fail(std::string_view operation, const std::string& host_path, std::string reason);
  // The result of an operation of the platform below, whose failure is
  // then the latest.
  bool forwarded(bool result) {
    if (!result) own_error_latest_ = false;
    return result;
  }
  void forget_images();
  // The drive's images as a text: "/d/DISK1.IMG, /d/DISK2.IMG".
  std::string image_list(int drive) const;

  std::unique_ptr<Platform> owned_base_;
  std::unique_ptr<ImageHost> owned_host_;
  ImageHost& host_;
  std::array<std::vector<Image>, kDriveCount> images_;
  std::array<std::string, kDriveCount> directories_;  // current directories of image drives
  std::array<std::string, kDriveCount> origins_;
  std::array<std::string, kDriveCount> unready_origins_;
  PlatformError own_error_;
  bool own_error_latest_ = false;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_IMAGE_PLATFORM_H_
