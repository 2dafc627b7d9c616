#include "support/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/memory_lines.h"

namespace prtupg {

namespace {

std::string root_key(int drive) {
  std::string key(1, static_cast<char>('A' + drive));
  key += ":\\";
  return key;
}

std::string join_key(int drive, const std::vector<std::string>& components) {
  return root_key(drive) + join_dos_components(components);
}

// The folder key and the name of a file key.
std::pair<std::string, std::string> split_key(const std::string& key) {
  size_t slash = key.rfind('\\');
  std::string folder = key.substr(0, slash);
  if (folder.size() == 2) folder += '\\';  // the root keeps its backslash
  return {folder, key.substr(slash + 1)};
}

class FakeStream : public Stream {
 public:
  FakeStream(FakePlatform* platform, std::string key, std::shared_ptr<FakeFile> file, FileMode mode)
      : platform_(platform),
        key_(std::move(key)),
        file_(std::move(file)),
        text_(mode == FileMode::kText) {
    platform_->stream_opened();
  }
  ~FakeStream() override { close(); }

  bool read_line(std::string* line, size_t max_bytes) override {
    return read_memory_line(file_->data, &position_, line, max_bytes);
  }
  bool read_failed() const override { return false; }

  bool write(std::string_view bytes) override {
    std::string out = text_ ? text_mode_bytes(bytes) : std::string(bytes);
    size_t end = position_ + out.size();
    size_t growth = end > file_->data.size() ? end - file_->data.size() : 0;
    if (!platform_->disk_has_room(growth) || !platform_->disk_step("write " + key_)) return false;
    write_memory_bytes(&file_->data, &position_, out);
    return true;
  }

  bool rewind() override {
    position_ = 0;
    return true;
  }
  bool flush() override { return true; }
  DosDateTime date_time() override { return file_->date_time; }
  bool close() override {
    if (open_) platform_->stream_closed();
    open_ = false;
    return true;
  }

 private:
  FakePlatform* platform_;
  std::string key_;
  std::shared_ptr<FakeFile> file_;
  bool text_;
  size_t position_ = 0;
  bool open_ = true;
};

class FakeReplacement : public ReplacementFile {
 public:
  FakeReplacement(FakePlatform* platform, std::string key, std::string permissions_of)
      : platform_(platform), key_(std::move(key)), permissions_of_(std::move(permissions_of)) {}

  bool read_line(std::string* line, size_t) override {
    line->clear();
    return false;
  }
  bool read_failed() const override { return false; }
  bool write(std::string_view bytes) override {
    // The temporary file takes room beside the target until the commit.
    if (!platform_->disk_has_room(contents_.size() + bytes.size())) {
      failed_ = true;
      return false;
    }
    contents_ += bytes;
    return true;
  }
  bool rewind() override { return false; }
  bool flush() override { return !failed_; }
  DosDateTime date_time() override { return {}; }
  bool close() override { return !failed_; }
  bool commit() override { return finish(false); }
  bool commit_now() override { return finish(true); }

 private:
  bool finish(bool now) {
    if (failed_ || done_) return false;
    done_ = true;
    auto& files = platform_->files();
    // The read-only flag of the model file, or of the file it replaces.
    auto model = files.find(permissions_of_);
    if (model == files.end()) model = files.find(key_);
    bool read_only = model != files.end() && model->second->read_only;
    return platform_->commit_file(key_, contents_, read_only, now);
  }

  FakePlatform* platform_;
  std::string key_;
  std::string permissions_of_;
  std::string contents_;
  bool failed_ = false;
  bool done_ = false;
};

class FakePrivateFolder : public PrivateFolder {
 public:
  FakePrivateFolder(FakePlatform& platform, std::string folder)
      : platform_(platform), folder_(std::move(folder)) {
    ++platform_.private_folders_alive;
  }
  ~FakePrivateFolder() override {
    platform_.remove_tree(folder_);
    for (const std::string& copy : copies_) platform_.private_copies.erase(copy);
    --platform_.private_folders_alive;
  }

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override {
    int drive = platform_.current_drive();
    int folder_drive = folder_[0] - 'A';
    std::string saved = folder_.substr(0, 3) + platform_.current_directory(folder_drive);
    platform_.select_drive(folder_drive);
    platform_.change_directory(folder_);
    ChildOutcome outcome = platform_.run_silenced(program, argv);
    platform_.change_directory(saved);
    platform_.select_drive(drive);
    return outcome;
  }
  std::vector<std::string> find_files() override { return platform_.find_files(folder_ + "\\*.*"); }
  std::unique_ptr<Stream> open_file(std::string_view name) override {
    return platform_.open_file(folder_ + "\\" + std::string(name), OpenMode::kRead,
                               FileMode::kBinary);
  }
  // The copies are kept beside the folder's files, where no search finds
  // them; a test's child finds them in the platform's private_copies.
  std::optional<std::string> put_copy(std::string_view bytes) override {
    std::string name = "COPY-" + std::to_string(copies_.size() + 1);
    copies_.push_back(name);
    platform_.private_copies[name] = std::string(bytes);
    return name;
  }

 private:
  FakePlatform& platform_;
  std::string folder_;
  std::vector<std::string> copies_;
};

}  // namespace

void FakePlatform::blank_screen() {
  // The rows lie one after the other; one memset is many times faster than
  // a loop under the fuzzers' coverage instrumentation.
  static_assert(sizeof(screen_[0]) == kScreenColumns);
  std::memset(screen_.data(), ' ', screen_.size() * kScreenColumns);
}

void FakePlatform::reset() {
  opened_for_writing.clear();
  read_only_folders.clear();
  commits.clear();
  batch_limit = 3;
  overlap_barriers = false;
  barriers = 0;
  failing_barrier = 0;
  folder_sync_fails = nullptr;
  cut_power_at.reset();
  last_row = 24;
  console_flushes = 0;
  typed_ahead.clear();
  script.clear();
  on_key_wait = nullptr;
  child = nullptr;
  child_runs.clear();
  private_root = "Z:\\PRIVATE";
  private_folders_available = true;
  private_folders_made = 0;
  private_folders_alive = 0;
  private_copies.clear();
  locked_elsewhere.clear();
  locked.clear();
  reports.clear();
  notes.clear();
  plain_output.clear();
  free_memory_at_start = 480000;
  own_path.reset();
  exit_status.reset();
  error = PlatformError();
  synced_directories.clear();

  plan_hook = nullptr;
  grouping_ = false;
  temporaries_made_ = 0;
  start_afresh();
  changed_.clear();
  removed_.clear();
  durable_files_.clear();
  disk_steps_.clear();
  powered_off_ = false;
  drive_ready_.fill(false);
  for (std::string& directory : current_dir_) directory.clear();
  current_drive_ = 2;
  files_.clear();
  directories_.clear();
  disk_capacity_.reset();
  opened_.clear();
  open_streams_ = 0;
  blank_screen();
  cursor_column_ = 0;
  cursor_row_ = 0;
  printed_.clear();
}

void FakePlatform::add_drive(char letter) {
  int drive = dos_upper(std::string(1, letter))[0] - 'A';
  drive_ready_[static_cast<size_t>(drive)] = true;
  directories_.insert(root_key(drive));
}

void FakePlatform::add_directory(std::string_view path) {
  std::optional<DosPath> parsed = parse_dos_path(path);
  if (!parsed || !parsed->drive) return;
  int drive = *parsed->drive;
  if (!drive_ready_[static_cast<size_t>(drive)]) add_drive(static_cast<char>('A' + drive));
  std::vector<std::string> components = resolve_dos_path(*parsed, "");
  std::vector<std::string> prefix;
  for (const std::string& part : components) {
    prefix.push_back(part);
    directories_.insert(join_key(drive, prefix));
  }
}

void FakePlatform::put_file(std::string_view path, std::string_view data, DosDateTime date_time) {
  std::optional<std::string> key = key_of(path);
  if (!key) return;
  add_directory(split_key(*key).first);
  auto file = std::make_shared<FakeFile>();
  file->data = std::string(data);
  file->durable = file->data;
  file->date_time = date_time;
  files_[*key] = file;
  durable_files_[*key] = file;
}

std::optional<std::string> FakePlatform::file(std::string_view path) const {
  std::optional<std::string> key = key_of(path);
  if (!key) return std::nullopt;
  auto it = files_.find(*key);
  if (it == files_.end()) return std::nullopt;
  return it->second->data;
}

FakeFile* FakePlatform::file_entry(std::string_view path) {
  std::optional<std::string> key = key_of(path);
  if (!key) return nullptr;
  auto it = files_.find(*key);
  return it == files_.end() ? nullptr : it->second.get();
}

std::vector<std::string> FakePlatform::list_files(std::string_view directory) const {
  std::vector<std::string> names;
  std::optional<std::string> folder = key_of(directory);
  if (!folder) return names;
  for (const auto& [key, file] : files_) {
    auto [file_folder, name] = split_key(key);
    if (file_folder == *folder) names.push_back(name);
  }
  return names;
}

size_t FakePlatform::disk_used() const {
  size_t used = 0;
  for (const auto& [key, file] : files_) used += file->data.size();
  for (const auto& [name, file] : temporaries_) used += file->data.size();
  return used;
}

std::optional<std::string> FakePlatform::key_of(std::string_view dos_path) const {
  std::optional<DosPath> parsed = parse_dos_path(dos_path);
  if (!parsed) return std::nullopt;
  int drive = parsed->drive.value_or(current_drive_);
  if (!drive_ready_[static_cast<size_t>(drive)]) return std::nullopt;
  return join_key(drive, resolve_dos_path(*parsed, current_dir_[static_cast<size_t>(drive)]));
}

bool FakePlatform::directory_exists(const std::string& key) const {
  return directories_.count(key) != 0;
}

bool FakePlatform::select_drive(int drive) {
  if (drive < 0 || drive >= 26 || !drive_ready_[static_cast<size_t>(drive)]) return false;
  current_drive_ = drive;
  return true;
}

DriveMapping FakePlatform::drive_mapping(int drive) {
  DriveMapping mapping;
  mapping.drive = drive;
  std::string letter(1, static_cast<char>('A' + drive));
  mapping.ready = drive >= 0 && drive < 26 && drive_ready_[static_cast<size_t>(drive)];
  if (!mapping.ready) {
    mapping.origin = "no ./" + letter;
    return mapping;
  }
  mapping.origin = "./" + letter;
  mapping.folder = "/fake/" + letter;
  mapping.current_folder = mapping.folder;
  const std::string& directory = current_dir_[static_cast<size_t>(drive)];
  if (!directory.empty()) {
    std::string path = directory;
    std::replace(path.begin(), path.end(), '\\', '/');
    mapping.current_folder += "/" + path;
  }
  return mapping;
}

std::string FakePlatform::current_directory(int drive) {
  return current_dir_[static_cast<size_t>(drive)];
}

bool FakePlatform::change_directory(std::string_view dos_path) {
  std::optional<DosPath> parsed = parse_dos_path(dos_path);
  if (!parsed) return false;
  int drive = parsed->drive.value_or(current_drive_);
  if (!drive_ready_[static_cast<size_t>(drive)]) return false;
  std::vector<std::string> components =
      resolve_dos_path(*parsed, current_dir_[static_cast<size_t>(drive)]);
  if (!directory_exists(join_key(drive, components))) return false;
  current_dir_[static_cast<size_t>(drive)] = join_dos_components(components);
  return true;
}

std::unique_ptr<Stream> FakePlatform::open_file(std::string_view dos_path, OpenMode mode,
                                                FileMode file_mode) {
  std::optional<std::string> key = key_of(dos_path);
  if (!key) return nullptr;
  settle_if_in_flight(*key);
  auto it = files_.find(*key);
  std::shared_ptr<FakeFile> file = it == files_.end() ? nullptr : it->second;
  if (mode != OpenMode::kRead && !in_writable_folder(*key)) return nullptr;
  if (mode == OpenMode::kWrite) {
    if (!directory_exists(split_key(*key).first) || directory_exists(*key)) return nullptr;
    if (file && file->read_only) return nullptr;
    if (!disk_step((file ? "empty " : "create ") + *key)) return nullptr;
    if (!file) {
      file = std::make_shared<FakeFile>();
      files_[*key] = file;
      changed(*key);
    }
    file->data.clear();
  } else {
    // A file that waits in the batch for its name is read as it was written.
    if (std::shared_ptr<FakeFile> pending = pending_file(*key)) file = pending;
    if (!file) return nullptr;
    if (mode == OpenMode::kReadUpdate && file->read_only) return nullptr;
  }
  opened_.push_back(*key);
  if (mode != OpenMode::kRead) opened_for_writing.push_back(*key);
  return std::make_unique<FakeStream>(this, *key, file, file_mode);
}

std::unique_ptr<ReplacementFile> FakePlatform::create_replacement(std::string_view dos_path,
                                                                  std::string_view permissions_of) {
  std::optional<std::string> key = key_of(dos_path);
  if (!key || !directory_exists(split_key(*key).first) || !in_writable_folder(*key)) return nullptr;
  settle_if_in_flight(*key);
  opened_.push_back(*key);
  opened_for_writing.push_back(*key);
  return std::make_unique<FakeReplacement>(this, *key, key_of(permissions_of).value_or(*key));
}

bool FakePlatform::rename_file(std::string_view from, std::string_view to) {
  group_->settle();
  std::optional<std::string> from_key = key_of(from);
  std::optional<std::string> to_key = key_of(to);
  if (!from_key || !to_key) return false;
  auto it = files_.find(*from_key);
  if (it == files_.end() || files_.count(*to_key) != 0) return false;
  if (!directory_exists(split_key(*to_key).first)) return false;
  if (!in_writable_folder(*from_key) || !in_writable_folder(*to_key)) return false;
  if (!disk_step("rename " + *from_key + " -> " + *to_key)) return false;
  auto file = it->second;
  files_.erase(it);
  files_[*to_key] = file;
  program_changed(*from_key);
  program_changed(*to_key);
  return true;
}

bool FakePlatform::replace_file(std::string_view from, std::string_view to) {
  group_->settle();
  std::optional<std::string> from_key = key_of(from);
  std::optional<std::string> to_key = key_of(to);
  if (!from_key || !to_key || !directory_exists(split_key(*to_key).first)) return false;
  auto it = files_.find(*from_key);
  if (it == files_.end() || directories_.count(*to_key) != 0) return false;
  if (!in_writable_folder(*from_key) || !in_writable_folder(*to_key)) return false;
  if (*from_key == *to_key) return true;
  if (!disk_step("rename " + *from_key + " over " + *to_key)) return false;
  auto file = it->second;
  files_.erase(it);
  files_[*to_key] = file;
  program_changed(*from_key);
  program_changed(*to_key);
  return true;
}

bool FakePlatform::lock_current_directory() {
  std::string folder = std::string(1, static_cast<char>('A' + current_drive_)) + ":";
  if (!current_dir_[static_cast<size_t>(current_drive_)].empty()) {
    folder += "\\" + current_dir_[static_cast<size_t>(current_drive_)];
  }
  if (locked_elsewhere.count(folder) != 0) return false;
  locked.insert(folder);
  return true;
}

bool FakePlatform::remove_file(std::string_view dos_path) {
  group_->settle();
  std::optional<std::string> key = key_of(dos_path);
  if (!key || files_.count(*key) == 0 || !in_writable_folder(*key)) return false;
  if (!disk_step("remove " + *key)) return false;
  remove_entry(*key);
  program_changed(*key);
  return true;
}

bool FakePlatform::file_writable(std::string_view dos_path) {
  std::optional<std::string> key = key_of(dos_path);
  if (!key) return false;
  settle_if_in_flight(*key);
  std::shared_ptr<FakeFile> file = pending_file(*key);
  if (!file) {
    auto it = files_.find(*key);
    if (it != files_.end()) file = it->second;
  }
  return file && !file->read_only && in_writable_folder(*key);
}

bool FakePlatform::folder_writable(std::string_view dos_path) {
  std::optional<std::string> key = key_of(dos_path);
  return key && directory_exists(*key) && read_only_folders.count(*key) == 0;
}

std::vector<std::string> FakePlatform::find_files(std::string_view pattern) {
  group_->settle();
  size_t split = pattern.find_last_of("\\/:");
  std::string_view folder_part =
      split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
  std::string_view name_pattern =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  std::vector<std::string> names;
  for (const std::string& name : list_files(folder_part)) {
    if (is_valid_dos_name(name) && matches_dos_pattern(name_pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void FakePlatform::console_set_cursor(int column, int row) {
  cursor_column_ = column;
  cursor_row_ = row;
}

void FakePlatform::console_print(std::string_view text) {
  printed_ += text;
  for (char c : text) {
    if (c == '\n') {
      cursor_column_ = 0;
      ++cursor_row_;
      continue;
    }
    if (c == '\r') {
      cursor_column_ = 0;
      continue;
    }
    if (cursor_row_ >= 0 && cursor_row_ < kScreenRows && cursor_column_ >= 0 &&
        cursor_column_ < 80) {
      screen_[static_cast<size_t>(cursor_row_)][static_cast<size_t>(cursor_column_)] =
          static_cast<uint8_t>(c);
    }
    if (++cursor_column_ >= 80) {
      cursor_column_ = 0;
      ++cursor_row_;
    }
  }
}

void FakePlatform::console_put_char_repeat(uint8_t character, int count) {
  for (int i = 0; i < count; ++i) {
    int column = cursor_column_ + i;
    if (cursor_row_ >= 0 && cursor_row_ < kScreenRows && column >= 0 && column < kScreenColumns) {
      screen_[static_cast<size_t>(cursor_row_)][static_cast<size_t>(column)] = character;
    }
  }
}

void FakePlatform::console_blank(int top, int left, int bottom, int right) {
  for (int row = std::max(top, 0); row <= std::min(bottom, kScreenRows - 1); ++row) {
    for (int column = std::max(left, 0); column <= std::min(right, kScreenColumns - 1); ++column) {
      screen_[static_cast<size_t>(row)][static_cast<size_t>(column)] = ' ';
    }
  }
}

std::string FakePlatform::screen_row(int row) const { return screen_text(0, row, 80); }

std::string FakePlatform::screen_text(int column, int row, int length) const {
  const auto& cells = screen_[static_cast<size_t>(row)];
  return std::string(cells.begin() + column, cells.begin() + column + length);
}

std::optional<uint8_t> FakePlatform::read_key(bool echo) {
  if (typed_ahead.empty() && on_key_wait) on_key_wait(*this);
  std::deque<uint8_t>& source = typed_ahead.empty() ? script : typed_ahead;
  if (source.empty()) return std::nullopt;
  uint8_t key = source.front();
  source.pop_front();
  if (echo) console_print(std::string(1, static_cast<char>(key)));
  return key;
}

ChildOutcome FakePlatform::run_silenced(std::string_view, const std::vector<ChildArgument>& argv) {
  group_->settle();
  child_runs.push_back(argv);
  if (!child) return {ChildOutcome::Kind::kNotStarted, 0};
  // The extractor syncs every member it writes: it is one step here.
  if (!disk_step("run the child")) return {ChildOutcome::Kind::kNotStarted, 0};
  return child(*this, argv);
}

std::unique_ptr<PrivateFolder> FakePlatform::create_private_folder() {
  if (!private_folders_available) return nullptr;
  std::string folder = private_root + "\\F" + std::to_string(++private_folders_made);
  add_directory(folder);
  return std::make_unique<FakePrivateFolder>(*this, folder);
}

void FakePlatform::remove_tree(std::string_view path) {
  std::optional<std::string> key = key_of(path);
  if (!key) return;
  std::string prefix = *key + "\\";
  auto inside = [&](const std::string& entry) {
    return entry == *key || entry.compare(0, prefix.size(), prefix) == 0;
  };
  std::erase_if(files_, [&](const auto& file) { return inside(file.first); });
  std::erase_if(durable_files_, [&](const auto& file) { return inside(file.first); });
  std::erase_if(directories_, inside);
}

void FakePlatform::exit_process(int status) {
  exit_status = status;
  throw FakeExit{status};
}

}  // namespace prtupg
