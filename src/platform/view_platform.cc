/*
 * Lays a changeable view over the files of a base Platform, keeping the changes to files in
 * memory. files_ maps an absolute path to a ViewFile: no entry means the drive's file counts, a
 * null entry means the file is removed, and any other entry hides the drive's file. Operations
 * turn their path into such a key, look it up, and ask the base only when there is no entry or
 * when folders and permissions matter. own_file() brings a drive's file into the map, which the
 * first write of an update stream, a rename and a commit rely on.
 */
#include "platform/view_platform.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/dos_names.h"
#include "platform/memory_lines.h"
#include "platform/stream_text.h"

namespace prtupg {

namespace {

// The folder of an absolute file path: "C:\QUILLDIR" of "C:\QUILLDIR\X",
// "C:\" of "C:\X".
std::string folder_of(const std::string& key) {
  size_t slash = key.rfind('\\');
  return slash <= 2 ? key.substr(0, 3) : key.substr(0, slash);
}

std::string name_of(const std::string& key) { return key.substr(key.rfind('\\') + 1); }

// A root folder already ends in a backslash, so "C:\" and "X" give "C:\X" without doubling it. The
// folder must not be empty, as back() needs a character.
std::string join(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// A stream on a file the view holds.
class ViewStream final : public Stream {
 public:
  // The stream shares ownership of the file, so it keeps working on the same bytes after the view
  // removes, renames or replaces the entry. Streams open on one file see each other's writes, but
  // each has its own position.
  ViewStream(std::shared_ptr<ViewFile> file, FileMode mode, size_t position = 0)
      : file_(std::move(file)), text_(mode == FileMode::kText), position_(position) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    return read_memory_line(file_->data, &position_, line, max_bytes);
  }
  bool read_failed() const override { return false; }

  bool write(std::string_view bytes) override {
    // Reads and writes move the same position_, so a write lands where the last read stopped.
    write_memory_bytes(&file_->data, &position_, text_ ? text_mode_bytes(bytes) : bytes);
    return true;
  }

  bool rewind() override {
    position_ = 0;
    return true;
  }
  bool flush() override { return true; }
  DosDateTime date_time() override { return file_->date_time; }
  bool close() override { return true; }

 private:
  std::shared_ptr<ViewFile> file_;
  bool text_;
  size_t position_;
};

// A drive's file opened for reading and updating: read from the drive (the
// file opened there for reading only) until the first write, which makes
// the file the view's own.
class DriveUpdateStream final : public Stream {
 public:
  // Holds a reference to the view, which must outlive the stream. Just one of drive_ and own_ is
  // set at a time: drive_ until the first successful takeover in write(), own_ from then on, and
  // every operation goes to the one that is set.
  DriveUpdateStream(ViewPlatform& view, std::string key, std::unique_ptr<Stream> drive_stream,
                    FileMode mode)
      : view_(view), key_(std::move(key)), drive_(std::move(drive_stream)), mode_(mode) {}

  bool read_line(std::string* line, size_t max_bytes) override {
    if (own_) return own_->read_line(line, max_bytes);
    bool read = drive_->read_line(line, max_bytes);
    // Counted so that the view's copy can take over at the same place: after lines of 10 and 12
    // bytes the first write starts at byte 22.
    position_ += line->size();
    return read;
  }

  bool read_failed() const override { return own_ ? own_->read_failed() : drive_->read_failed(); }

  bool write(std::string_view bytes) override {
    if (!own_) {
      // The view may have changed since the open: a file removed meanwhile gives null here, and
      // the write fails with the stream still on the drive's file. When another stream has already
      // taken the file in, both now share that one copy.
      std::shared_ptr<ViewFile> file = view_.own_file(key_);
      if (!file) return false;
      own_ = std::make_unique<ViewStream>(std::move(file), mode_, position_);
      drive_.reset();
    }
    return own_->write(bytes);
  }

  bool rewind() override {
    if (own_) return own_->rewind();
    position_ = 0;
    return drive_->rewind();
  }
  bool flush() override { return own_ ? own_->flush() : drive_->flush(); }
  DosDateTime date_time() override { return own_ ? own_->date_time() : drive_->date_time(); }
  bool close() override { return own_ ? own_->close() : drive_->close(); }

 private:
  ViewPlatform& view_;
  std::string key_;
  std::unique_ptr<Stream> drive_;
  std::unique_ptr<ViewStream> own_;
  FileMode mode_;
  size_t position_ = 0;  // bytes read from the drive's file since the start
};

// A replacement that takes its place in the view at the commit.
class ViewReplacement final : public ReplacementFile {
 public:
  using Commit = std::function<void(std::string contents)>;
  // Written bytes gather in contents_ and the view learns of them only through the callback, so a
  // replacement destroyed without a commit leaves the view as it was.
  explicit ViewReplacement(Commit commit) : commit_(std::move(commit)) {}

  bool read_line(std::string* line, size_t) override {
    line->clear();
    return false;
  }
  bool read_failed() const override { return false; }
  bool write(std::string_view bytes) override {
    contents_ += bytes;
    return true;
  }
  bool rewind() override { return false; }
  bool flush() override { return true; }
  DosDateTime date_time() override { return {}; }
  bool close() override { return true; }
  bool commit() override {
    // The contents are moved out by the first commit; a second one would put an empty file in its
    // place, so it is refused.
    if (committed_) return false;
    committed_ = true;
    commit_(std::move(contents_));
    return true;
  }
  bool commit_now() override { return commit(); }

 private:
  Commit commit_;
  std::string contents_;
  bool committed_ = false;
};

}  // namespace

ViewPlatform::ViewPlatform(Platform& base) : WithoutGroupCommit(base) { base.keep_access_times(); }

// Gives the one form that keys of files_ have. A missing drive is the current one, and a relative
// path starts from the current directory of its drive: with drive 2 and the directory QUILLDIR,
// "X" becomes "C:\QUILLDIR\X". The result depends on the current directory at the time of the
// call; nothing is returned for a path that does not parse.
std::optional<std::string> ViewPlatform::absolute_path(std::string_view dos_path) {
  std::optional<DosPath> parsed = parse_dos_path(dos_path);
  if (!parsed) return std::nullopt;
  int drive = parsed->drive.value_or(base().current_drive());
  std::string key(1, static_cast<char>('A' + drive));
  key += ":\\";
  return key + join_dos_components(resolve_dos_path(*parsed, base().current_directory(drive)));
}

// Returns a copy, and reads a drive's file without entering it in files_, unlike file_at(). A bad
// path, a removed file and one that cannot be opened all give nothing.
std::optional<std::string> ViewPlatform::contents(std::string_view dos_path) {
  std::optional<std::string> key = absolute_path(dos_path);
  if (!key) return std::nullopt;
  if (const std::shared_ptr<ViewFile>* held = entry(*key)) {
    if (!*held) return std::nullopt;
    return (*held)->data;
  }
  std::shared_ptr<ViewFile> file = read_base_file(*key);
  if (!file) return std::nullopt;
  return file->data;
}

// Callers have to tell three answers apart: a null pointer when the view has no entry, a pointer
// to a null file when it was removed, and a pointer to the view's file. The pointer leads into
// files_, so a later assignment to the key shows through it.
const std::shared_ptr<ViewFile>* ViewPlatform::entry(const std::string& key) const {
  auto it = files_.find(key);
  return it == files_.end() ? nullptr : &it->second;
}

std::shared_ptr<ViewFile> ViewPlatform::read_base_file(const std::string& key) {
  std::unique_ptr<Stream> stream = base().open_file(key, OpenMode::kRead, FileMode::kBinary);
  if (!stream) return nullptr;
  auto file = std::make_shared<ViewFile>();
  file->data = read_rest(*stream);
  // The date is asked for while the stream is still open.
  file->date_time = stream->date_time();
  stream->close_after_reading();
  file->read_only = !base().file_writable(key);
  return file;
}

// After this the view answers for the key from memory and no longer looks at the drive's file. A
// removed file gives null and is not read from the drive again; a file that cannot be opened
// leaves no entry behind.
std::shared_ptr<ViewFile> ViewPlatform::own_file(const std::string& key) {
  if (const std::shared_ptr<ViewFile>* held = entry(key)) return *held;
  std::shared_ptr<ViewFile> file = read_base_file(key);
  if (file) files_[key] = file;
  return file;
}

std::shared_ptr<const ViewFile> ViewPlatform::file_at(std::string_view dos_path) {
  std::optional<std::string> key = absolute_path(dos_path);
  return key ? own_file(*key) : nullptr;
}

// Turns the map round, from file to path. A rename moves the same ViewFile to another key, so a
// caller holding a pointer from before finds the new path here. Removed files have no object and
// are left out.
std::map<const ViewFile*, std::string> ViewPlatform::paths() const {
  std::map<const ViewFile*, std::string> paths;
  for (const auto& [key, file] : files_) {
    if (file) paths[file.get()] = key;
  }
  return paths;
}

bool ViewPlatform::file_exists(const std::string& key) {
  if (const std::shared_ptr<ViewFile>* held = entry(key)) return *held != nullptr;
  // For a drive's file, existing means that it opens for reading; the stream is dropped at once.
  return base().open_file(key, OpenMode::kRead, FileMode::kBinary) != nullptr;
}

bool ViewPlatform::folder_exists(const std::string& folder_key) {
  // The view makes no folders, so the drive's folders are the view's. Only
  // a change of directory tells whether one exists; the current directory
  // of the drive is put back at once.
  int drive = folder_key[0] - 'A';
  std::string current = folder_key.substr(0, 3) + base().current_directory(drive);
  // The current directory needs no test, which spares changing it and back. At the root an empty
  // current directory makes this "C:\", the same form folder_of() gives.
  if (folder_key == current) return true;
  if (!base().change_directory(folder_key)) return false;
  // The folder could be entered; going back is as the host allows.
  (void)base().change_directory(current);
  return true;
}

bool ViewPlatform::writable_folder(const std::string& operation, const std::string& key) {
  if (base().folder_writable(folder_of(key))) return true;
  // The base's reason is fetched before fail() makes the view's own error the latest, which would
  // hide it from last_error().
  return fail(operation, key, base().last_error().reason);
}

// Returns false in every case, so that callers can record an error and fail in one expression.
bool ViewPlatform::fail(std::string operation, const std::string& key, std::string reason) {
  own_error_ = {std::move(operation), key, 0, std::move(reason)};
  own_error_latest_ = true;
  return false;
}

PlatformError ViewPlatform::last_error() {
  return own_error_latest_ ? own_error_ : base().last_error();
}

std::unique_ptr<Stream> ViewPlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                FileMode file_mode) {
  std::optional<std::string> key = absolute_path(dos_path);
  if (!key) {
    fail("open", std::string(dos_path), "not a valid DOS path");
    return nullptr;
  }
  const std::shared_ptr<ViewFile>* held = entry(*key);
  // Only kWrite may go on from a removed entry, since it makes the file anew.
  if (held && !*held && mode != OpenMode::kWrite) {
    fail("open", *key, "removed in the view");
    return nullptr;
  }
  if (mode == OpenMode::kRead) {
    if (held) return std::make_unique<ViewStream>(*held, file_mode);
    std::unique_ptr<Stream> stream = base().open_file(*key, mode, file_mode);
    forwarded(stream != nullptr);
    return stream;
  }
  if (mode == OpenMode::kReadUpdate) {
    if (!file_writable(*key)) return nullptr;
    if (held) return std::make_unique<ViewStream>(*held, file_mode);
    // Opened for reading only, though the caller asked to update: the drive's file is not to
    // change, and DriveUpdateStream moves to the view's copy at the first write.
    std::unique_ptr<Stream> stream = base().open_file(*key, OpenMode::kRead, file_mode);
    if (!forwarded(stream != nullptr)) return nullptr;
    return std::make_unique<DriveUpdateStream>(*this, *key, std::move(stream), file_mode);
  }

  // kWrite: the file emptied, or a new one.
  if (held && *held) {
    if ((*held)->read_only) {
      fail("create", *key, "read-only");
      return nullptr;
    }
    (*held)->data.clear();
    // The same ViewFile is emptied and kept, so streams already open on it see it empty too, and
    // its date stays.
    return std::make_unique<ViewStream>(*held, file_mode);
  }
  // A file present on the drive is judged by its own permission. A new one, or one removed in the
  // view, goes to the checks below instead: its folder must exist and be writable, and no folder
  // may have its name.
  if (!held && base().open_file(*key, OpenMode::kRead, FileMode::kBinary)) {
    if (!base().file_writable(*key)) {
      fail("create", *key, base().last_error().reason);
      return nullptr;
    }
  } else if (!folder_exists(folder_of(*key)) || folder_exists(*key)) {
    fail("create", *key, "no such folder, or a folder of that name");
    return nullptr;
  } else if (!writable_folder("create", *key)) {
    return nullptr;
  }
  auto file = std::make_shared<ViewFile>();
  // The empty file is in the view from here on, before anything is written, and hides the drive's
  // file of that path.
  files_[*key] = file;
  return std::make_unique<ViewStream>(file, file_mode);
}

bool ViewPlatform::file_writable(std::string_view dos_path) {
  std::optional<std::string> key = absolute_path(dos_path);
  if (!key) return fail("open", std::string(dos_path), "not a valid DOS path");
  const std::shared_ptr<ViewFile>* held = entry(*key);
  if (!held) return forwarded(base().file_writable(*key));
  if (!*held) return fail("open", *key, "removed in the view");
  // The right side runs only for a read-only file; it records the error and gives false.
  return !(*held)->read_only || fail("open", *key, "read-only");
}

std::unique_ptr<ReplacementFile> ViewPlatform::create_replacement(std::string_view dos_path,
                                                                  std::string_view permissions_of) {
  std::optional<std::string> key = absolute_path(dos_path);
  std::optional<std::string> model = absolute_path(permissions_of);
  if (!key || !folder_exists(folder_of(*key)) || folder_exists(*key)) {
    fail("create", key.value_or(std::string(dos_path)), "no such folder, or a folder of that name");
    return nullptr;
  }
  if (!writable_folder("create", *key)) return nullptr;
  std::string target = *key;
  std::string model_key = model.value_or(target);
  // Runs at the commit, so the flag is taken from the files as they stand then, and the view must
  // still exist. Looking them up through own_file() also enters them in the view. When neither
  // file can be had, the new one is writable.
  return std::make_unique<ViewReplacement>([this, target, model_key](std::string contents) {
    // The read-only flag of the model file, else of the file replaced.
    std::shared_ptr<ViewFile> model_file = own_file(model_key);
    if (!model_file) model_file = own_file(target);
    auto file = std::make_shared<ViewFile>();
    file->data = std::move(contents);
    file->read_only = model_file && model_file->read_only;
    files_[target] = file;
  });
}

bool ViewPlatform::rename_file(std::string_view from, std::string_view to) {
  std::optional<std::string> from_key = absolute_path(from);
  std::optional<std::string> to_key = absolute_path(to);
  if (!from_key || !to_key) return fail("rename", std::string(from), "not a valid DOS path");
  if (!file_exists(*from_key)) return fail("rename", *from_key, "no such file");
  // This also refuses renaming a file to its own path, which replace_file() accepts.
  if (file_exists(*to_key)) return fail("rename", *to_key, "the target exists");
  if (!folder_exists(folder_of(*to_key))) return fail("rename", *to_key, "no such folder");
  if (!writable_folder("rename", *from_key) || !writable_folder("rename", *to_key)) return false;
  // Fetched before the old key is set to null, since own_file() gives null for a removed entry.
  // The object itself moves, so the date and the read-only flag go with it.
  std::shared_ptr<ViewFile> file = own_file(*from_key);
  files_[*from_key] = nullptr;
  files_[*to_key] = std::move(file);
  return true;
}

bool ViewPlatform::replace_file(std::string_view from, std::string_view to) {
  std::optional<std::string> from_key = absolute_path(from);
  std::optional<std::string> to_key = absolute_path(to);
  if (!from_key || !to_key) return fail("rename", std::string(from), "not a valid DOS path");
  if (!file_exists(*from_key)) return fail("rename", *from_key, "no such file");
  if (!folder_exists(folder_of(*to_key)) || folder_exists(*to_key)) {
    return fail("rename", *to_key, "no such folder, or a folder of that name");
  }
  if (!writable_folder("rename", *from_key) || !writable_folder("rename", *to_key)) return false;
  // Nothing would change, so the file is not even read into the view.
  if (*from_key == *to_key) return true;
  std::shared_ptr<ViewFile> file = own_file(*from_key);
  files_[*from_key] = nullptr;
  // A file the view held under the target key is let go here; streams still open on it keep it
  // alive.
  files_[*to_key] = std::move(file);
  return true;
}

bool ViewPlatform::remove_file(std::string_view dos_path) {
  std::optional<std::string> key = absolute_path(dos_path);
  if (!key) return fail("remove", std::string(dos_path), "not a valid DOS path");
  if (!file_exists(*key)) return fail("remove", *key, "no such file");
  if (!writable_folder("remove", *key)) return false;
  // The null entry stays in the map, because erasing it would let the drive's file show again.
  files_[*key] = nullptr;
  return true;
}

std::vector<std::string> ViewPlatform::find_files(std::string_view pattern) {
  // The separator stays with the folder part: "C:\*.DRV" gives "C:\", the root, where "C:" alone
  // would mean the current directory of the drive. Without a separator the folder part is empty
  // and stands for the current directory.
  size_t split = pattern.find_last_of("\\/:");
  std::string_view folder_part =
      split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
  std::string_view name_pattern =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  std::vector<std::string> drive_names = base().find_files(pattern);
  // The set merges a name found both on the drive and in the view into one, and makes the result
  // sorted.
  std::set<std::string> names(drive_names.begin(), drive_names.end());
  std::optional<std::string> folder = absolute_path(folder_part);
  if (folder) {
    for (const auto& [key, file] : files_) {
      if (folder_of(key) != *folder) continue;
      std::string name = name_of(key);
      if (!file) {
        // Removed in the view, so the name the drive reported is taken out again.
        names.erase(name);
      } else if (is_valid_dos_name(name) && matches_dos_pattern(name_pattern, name)) {
        names.insert(name);
      }
    }
  }
  return std::vector<std::string>(names.begin(), names.end());
}

ChildOutcome ViewPlatform::run_silenced(std::string_view program,
                                        const std::vector<ChildArgument>& argv) {
  ViewExtraction extraction;
  // The record keeps the arguments as the caller gave them, while the program gets the changed
  // list below.
  extraction.argv = argv;
  std::unique_ptr<PrivateFolder> folder = base().create_private_folder();
  if (!folder) {
    fail("run", std::string(program), "no private folder to unpack into");
    extraction.outcome = {ChildOutcome::Kind::kNotStarted, 0};
    extractions_.push_back(std::move(extraction));
    return extractions_.back().outcome;
  }
  // The program reads private copies of the drives' files it is given, so
  // that it opens nothing on a drive itself.
  std::vector<ChildArgument> arguments = argv;
  for (ChildArgument& argument : arguments) {
    if (!argument.is_dos_path) continue;
    std::unique_ptr<Stream> file =
        base().open_file(argument.text, OpenMode::kRead, FileMode::kBinary);
    // An argument that cannot be opened, or whose copy fails, is passed on unchanged.
    if (!file) continue;
    std::optional<std::string> copy = folder->put_copy(read_rest(*file));
    // The text is now the copy's path, so it is no longer marked as a DOS path.
    if (copy) argument = {*copy, false};
  }
  std::optional<std::string> current = absolute_path("");
  extraction.folder_read_only = current && !base().folder_writable(*current);
  extraction.outcome = folder->run_silenced(program, arguments);
  std::vector<std::string> left = folder->find_files();
  if (extraction.folder_read_only) {
    // In the directory itself the extractor could write no member: it
    // would fail at the first, with the status the extractor gives a
    // failure other than a full disk, and leave nothing.
    if (!left.empty()) extraction.outcome = {ChildOutcome::Kind::kExited, 1};
    left.clear();
  }
  // What the program left is taken in, also after a failure: the extractor
  // writes the members it could unpack.
  for (const std::string& name : left) {
    std::unique_ptr<Stream> stream = folder->open_file(name);
    if (!stream || !current) continue;
    auto file = std::make_shared<ViewFile>();
    file->data = read_rest(*stream);
    file->date_time = stream->date_time();
    file->unpacked = true;
    // Takes the place of any entry with that name in the current directory, a removed one
    // included. The bytes are in memory by now, so the view does not need the private folder after
    // this.
    files_[join(*current, name)] = std::move(file);
    extraction.unpacked.push_back(name);
  }
  extractions_.push_back(std::move(extraction));
  // Read from the stored record, since `extraction` has been moved from.
  return extractions_.back().outcome;
}

void ViewPlatform::exit_process(int status) {
  // on_exit runs while the view and its records still exist, and what it returns becomes the
  // status of the process; without it the status passes unchanged.
  int final_status = on_exit ? on_exit(status) : status;
  base().exit_process(final_status);
  std::abort();  // exit_process does not return
}

}  // namespace prtupg
