/*
 * Puts read-only disk images over another platform. A DOS path is first resolved to a place on an
 * image drive; a path that has none goes on to the base platform, while a place is looked up in
 * the drive's images in their order, or refused when the call would write. Images are opened at
 * first use and forgotten whenever a key is read. Failures found here are kept apart from the
 * base's, with a flag telling last_error which of the two to report, so each path through a method
 * has to leave that flag right.
 */
#include "platform/image_platform.h"

#include <cstdlib>
#include <functional>
#include <set>

#include "platform/dos_names.h"
#include "platform/image_stream.h"

namespace prtupg {

namespace {

// Drives count from 0, so drive 2 gives "C:".
std::string drive_text(int drive) { return std::string(1, static_cast<char>('A' + drive)) + ":"; }

}  // namespace

// The wrapper takes its reference before the pointer is moved into owned_base_; the move leaves
// the platform itself where it is, so the reference stays good. Only the paths of the images are
// stored here, and none is opened.
ImagePlatform::ImagePlatform(std::unique_ptr<Platform> base, ImageHost& host,
                             const DriveSetup& setup)
    : PlatformWrapper(*base),
      owned_base_(std::move(base)),
      host_(host),
      origins_(setup.origins),
      unready_origins_(setup.unready_origins) {
  for (size_t drive = 0; drive < images_.size(); ++drive) {
    for (const std::string& path : setup.images[drive])
      images_[drive].push_back(Image{path, nullptr, "", false});
  }
}

// The range is checked before the index is used, so a negative or too large drive is simply not an
// image drive.
bool ImagePlatform::is_image_drive(int drive) const {
  return drive >= 0 && drive < kDriveCount && !images_[static_cast<size_t>(drive)].empty();
}

// Nullopt covers a malformed path as well as one off the images; callers hand both to the base. A
// path without a drive letter belongs to the base's current drive, and a relative one starts at
// the directory kept here for its drive.
std::optional<ImagePlatform::Place> ImagePlatform::image_place(std::string_view dos_path) {
  std::optional<DosPath> path = parse_dos_path(dos_path);
  if (!path) return std::nullopt;
  int drive = path->drive.value_or(base().current_drive());
  if (!is_image_drive(drive)) return std::nullopt;
  return Place{drive, resolve_dos_path(*path, directories_[static_cast<size_t>(drive)])};
}

const FatVolume* ImagePlatform::volume(Image& image) {
  if (!image.read) {
    // Set before the attempt, so an image that fails to open is not tried again at every lookup:
    // it stays null with its error until forget_images.
    image.read = true;
    image.error.clear();
    std::shared_ptr<ImageSource> source = host_.open_image(image.path, &image.error);
    if (source) image.volume = FatVolume::open(std::move(source), &image.error);
  }
  return image.volume.get();
}

// Keeps only the paths, so the next access opens each image anew, failed ones included. A pointer
// obtained from volume() must not be kept across this call.
void ImagePlatform::forget_images() {
  for (std::vector<Image>& images : images_) {
    for (Image& image : images) image = Image{image.path, nullptr, "", false};
  }
}

std::string ImagePlatform::image_list(int drive) const {
  std::string text;
  for (const Image& image : images_[static_cast<size_t>(drive)]) {
    text += (text.empty() ? "" : ", ") + image.path;
  }
  return text;
}

// Returns false so that a caller can return the call itself. A later failure overwrites an earlier
// one.
bool ImagePlatform::fail(std::string_view operation, const std::string& host_path,
                         std::string reason) {
  own_error_ = PlatformError{std::string(operation), host_path, 0, std::move(reason)};
  own_error_latest_ = true;
  return false;
}

// A Place is made only for a drive that has images, so front() exists; with several images the
// error still names the first.
bool ImagePlatform::refuse(std::string_view operation, const Place& place) {
  return fail(operation, images_[static_cast<size_t>(place.drive)].front().path,
              "drive " + drive_text(place.drive) + " is a disk image, which is only read");
}

PlatformError ImagePlatform::last_error() {
  return own_error_latest_ ? own_error_ : base().last_error();
}

bool ImagePlatform::select_drive(int drive) {
  if (!is_image_drive(drive)) return forwarded(base().select_drive(drive));
  return fail("select", images_[static_cast<size_t>(drive)].front().path,
              "drive " + drive_text(drive) +
                  " is a disk image, which is only read: it cannot be the current drive, and the "
                  "driver directory must lie on a folder");
}

std::string ImagePlatform::current_directory(int drive) {
  if (!is_image_drive(drive)) return base().current_directory(drive);
  return directories_[static_cast<size_t>(drive)];
}

// One image that has the directory is enough, so the callback stops at the first. The directory
// kept for the drive changes only on success.
bool ImagePlatform::change_directory(std::string_view dos_path) {
  std::optional<Place> place = image_place(dos_path);
  if (!place) return forwarded(base().change_directory(dos_path));
  std::string cause;
  if (list_on_images(
          *place, [](const std::vector<ImageEntry>&) { return true; }, &cause)) {
    directories_[static_cast<size_t>(place->drive)] = join_dos_components(place->components);
    return true;
  }
  return fail(
      "enter", image_list(place->drive),
      cause.empty() ? std::string(dos_path) + ": no such directory on the disk image" : cause);
}

// Hands the listing of the place from one image after another to `each`, until that returns true.
// The result tells whether any image had the directory. *cause keeps the first damage met and may
// be set even when the result is true: with an unreadable first image and a good second one, both
// happen. Callers therefore look at it only after false.
bool ImagePlatform::list_on_images(const Place& place,
                                   const std::function<bool(const std::vector<ImageEntry>&)>& each,
                                   std::string* cause) {
  bool listed = false;
  for (Image& image : images_[static_cast<size_t>(place.drive)]) {
    const FatVolume* fat = volume(image);
    std::vector<ImageEntry> entries;
    std::string error;
    // An image that cannot be opened counts as damaged here, which leaves the images after it
    // still searched.
    ImageLookup found = fat ? fat->list(place.components, &entries, &error) : ImageLookup::kDamaged;
    if (found == ImageLookup::kDamaged && cause->empty()) {
      *cause = image.path + ": " + (fat ? error : image.error);
    }
    if (found != ImageLookup::kFound) continue;
    listed = true;
    if (each(entries)) break;
  }
  return listed;
}

DriveMapping ImagePlatform::drive_mapping(int drive) {
  if (!is_image_drive(drive)) {
    DriveMapping mapping = base().drive_mapping(drive);
    // An empty origin leaves the one the base platform reported.
    const std::string& origin = mapping.ready ? origins_[static_cast<size_t>(drive)]
                                              : unready_origins_[static_cast<size_t>(drive)];
    if (!origin.empty()) mapping.origin = origin;
    return mapping;
  }
  DriveMapping mapping;
  mapping.drive = drive;
  // Reported without opening an image, so an unreadable one shows only when a file or directory is
  // looked up.
  mapping.ready = true;
  const std::vector<Image>& images = images_[static_cast<size_t>(drive)];
  mapping.folder =
      (images.size() == 1 ? "the disk image " : "the disk images ") + image_list(drive);
  const std::string& directory = directories_[static_cast<size_t>(drive)];
  // The directory is kept without its leading backslash and is empty at the root: image a.img in
  // DRV gives "the disk image a.img, directory \DRV".
  mapping.current_folder = mapping.folder + (directory.empty() ? "" : ", directory \\" + directory);
  mapping.origin = origins_[static_cast<size_t>(drive)];
  for (const Image& image : images) mapping.images.push_back(image.path);
  return mapping;
}

// The first image that holds the file wins. An image that cannot be opened is passed over but
// remembered: if no other has the file, its error is reported rather than "no such file", since
// the file may lie on it.
std::unique_ptr<Stream> ImagePlatform::open_on_image(const Place& place, FileMode mode) {
  std::vector<Image>& images = images_[static_cast<size_t>(place.drive)];
  const std::string name = place.components.empty() ? "" : place.components.back();
  const Image* unreadable = nullptr;
  for (Image& image : images) {
    const FatVolume* fat = volume(image);
    if (!fat) {
      if (!unreadable) unreadable = &image;
      continue;
    }
    ImageFile file;
    std::string error;
    ImageLookup found = fat->find_file(place.components, &file, &error);
    // Damage met during the lookup ends the search, so a file of the same name on a later image is
    // not taken instead.
    if (found == ImageLookup::kDamaged) {
      fail("open", image.path, error);
      return nullptr;
    }
    if (found == ImageLookup::kFound) {
      // The callback holds its own copy of the path and does not depend on the Image entry. It
      // also holds `this`, so the stream must not report a read failure after the platform is
      // gone.
      std::string path = image.path;
      return std::make_unique<ImageStream>(
          image.volume, std::move(file), mode,
          [this, path](const std::string& reason) { fail("read", path, reason); });
    }
  }
  if (unreadable) {
    fail("open", unreadable->path, unreadable->error);
  } else {
    fail("open", images.front().path,
         name + ": no such file on " +
             (images.size() == 1 ? "the disk image"
                                 : "any of its " + std::to_string(images.size()) + " disk images"));
  }
  return nullptr;
}

std::unique_ptr<Stream> ImagePlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                 FileMode file_mode) {
  std::optional<Place> place = image_place(dos_path);
  if (!place) {
    std::unique_ptr<Stream> stream = base().open_file(dos_path, mode, file_mode);
    forwarded(stream != nullptr);
    return stream;
  }
  // Checked before any lookup, so opening a missing file for writing reports the read-only drive,
  // not the missing file.
  if (mode != OpenMode::kRead) {
    refuse("open", *place);
    return nullptr;
  }
  return open_on_image(*place, file_mode);
}

std::unique_ptr<ReplacementFile> ImagePlatform::create_replacement(
    std::string_view dos_path, std::string_view permissions_of) {
  if (std::optional<Place> place = image_place(dos_path)) {
    refuse("create", *place);
    return nullptr;
  }
  std::unique_ptr<ReplacementFile> file = base().create_replacement(dos_path, permissions_of);
  forwarded(file != nullptr);
  return file;
}

bool ImagePlatform::rename_file(std::string_view from, std::string_view to) {
  // Either end on an image refuses the rename before the base is called; with both there, the
  // error names the drive of `from`.
  for (std::string_view path : {from, to}) {
    if (std::optional<Place> place = image_place(path)) return refuse("rename", *place);
  }
  return forwarded(base().rename_file(from, to));
}

bool ImagePlatform::replace_file(std::string_view from, std::string_view to) {
  for (std::string_view path : {from, to}) {
    if (std::optional<Place> place = image_place(path)) return refuse("rename", *place);
  }
  return forwarded(base().replace_file(from, to));
}

bool ImagePlatform::remove_file(std::string_view dos_path) {
  return unless_on_image("remove", dos_path, [&] { return base().remove_file(dos_path); });
}

bool ImagePlatform::remove_file_after_commit(std::string_view dos_path) {
  return unless_on_image("remove", dos_path,
                         [&] { return base().remove_file_after_commit(dos_path); });
}

bool ImagePlatform::sync_directory(std::string_view dos_path) {
  return unless_on_image("sync", dos_path, [&] { return base().sync_directory(dos_path); });
}

std::vector<std::string> ImagePlatform::find_files(std::string_view pattern) {
  // The folder keeps its separator: "A:\DRV\*.INF" splits at 7 into "A:\DRV\" and "*.INF", and
  // "A:*.INF" into "A:" and "*.INF", which searches the drive's current directory.
  size_t split = pattern.find_last_of("\\/:");
  split = split == std::string_view::npos ? 0 : split + 1;
  std::string_view name_pattern = pattern.substr(split);
  std::optional<Place> place = image_place(pattern.substr(0, split));
  if (!place) {
    own_error_latest_ = false;  // an empty list may be the platform below's failure
    return base().find_files(pattern);
  }
  // The set lists a name found on several images once, and sorts the result.
  std::set<std::string> names;
  std::string cause;
  bool listed = list_on_images(
      *place,
      [&](const std::vector<ImageEntry>& entries) {
        for (const ImageEntry& entry : entries) {
          if (entry.is_normal_file() && !name_pattern.empty() &&
              matches_dos_pattern(name_pattern, entry.name)) {
            names.insert(entry.name);
          }
        }
        return false;  // every image's files
      },
      &cause);
  // A directory that was found but holds no match gives an empty list without recording a failure.
  if (!listed)
    fail("search", image_list(place->drive), cause.empty() ? "no such directory" : cause);
  return std::vector<std::string>(names.begin(), names.end());
}

bool ImagePlatform::file_writable(std::string_view dos_path) {
  return unless_on_image("open", dos_path, [&] { return base().file_writable(dos_path); });
}

bool ImagePlatform::folder_writable(std::string_view dos_path) {
  return unless_on_image("write", dos_path, [&] { return base().folder_writable(dos_path); });
}

std::vector<NameEntry> ImagePlatform::entries_named(std::string_view dos_path) {
  if (!image_place(dos_path)) return base().entries_named(dos_path);
  // An image's directories hold one spelling of a name; a file is all a
  // directory search of it finds.
  std::vector<NameEntry> entries;
  // The returned vector lives until the loop ends, so its names can be moved out.
  for (std::string& name : find_files(dos_path)) entries.push_back({std::move(name)});
  return entries;
}

std::optional<uint8_t> ImagePlatform::read_key(bool echo) {
  // Images may be exchanged while the program waits for a key, so nothing read before the wait is
  // used after it.
  forget_images();
  return base().read_key(echo);
}

// The child cannot open a path on an image, so each such argument is replaced by a copy on the
// host. The copies are held in a vector until the child has returned, because a copy lasts only as
// long as its object.
ChildOutcome ImagePlatform::run_silenced(std::string_view program,
                                         const std::vector<ChildArgument>& argv) {
  std::vector<ChildArgument> arguments = argv;
  std::vector<std::unique_ptr<HostCopy>> copies;  // until the child has ended
  for (ChildArgument& argument : arguments) {
    if (!argument.is_dos_path) continue;
    std::optional<Place> place = image_place(argument.text);
    if (!place) continue;
    std::unique_ptr<Stream> file = open_on_image(*place, FileMode::kBinary);
    std::string error;
    std::unique_ptr<HostCopy> copy =
        file ? host_.copy_out(place->components.back(), *file, &error) : nullptr;
    if (!copy) {
      // A read that failed has told why already.
      if (file && !file->read_failed()) {
        fail("copy", images_[static_cast<size_t>(place->drive)].front().path, error);
      }
      // The child is not started when one argument cannot be copied; the copies already made go as
      // the vector is destroyed.
      return ChildOutcome{};
    }
    argument = copy->argument();
    copies.push_back(std::move(copy));
  }
  ChildOutcome outcome = base().run_silenced(program, arguments);
  // Any exit of the child counts as success here, whatever its status.
  forwarded(outcome.kind == ChildOutcome::Kind::kExited);
  return outcome;
}

}  // namespace prtupg
