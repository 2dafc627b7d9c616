#include "diskettes/support_file.h"

#include <string>

#include "base/run_context.h"
#include "diskettes/catalogue.h"
#include "diskettes/diskette_fetch.h"

namespace prtupg {

namespace {

std::unique_ptr<Stream> open_for_update(RunContext& context, const std::string& path) {
  return context.platform.open_file(path, OpenMode::kReadUpdate, context.default_file_mode);
}

// Unpacks the archive that holds the entry's file (missing, or stale by
// its stamp). An entry without a diskette cannot be fetched.
bool fetch_entry(Diskettes& diskettes, const FileEntry& entry, bool stale) {
  if (entry.diskette == nullptr) return false;
  if (diskettes.observer) diskettes.observer->fetch_started(entry, stale);
  StatusCode fetched = fetch_from_diskette(diskettes, *entry.diskette);
  if (diskettes.observer) diskettes.observer->fetch_finished(entry, fetched);
  return fetched == kOk;
}

// Compares the open file's stamp with the catalogue's. A listed file whose
// stamp differs either way is closed and fetched again, and *file becomes
// the reopened stream (null when the reopening failed). Returns 0 when
// *file is current, -1 when the fetch failed (*file is then null).
int check_file_stamp(Diskettes& diskettes, std::unique_ptr<Stream>& file, const std::string& key,
                     const std::string& path) {
  uint16_t stamp = file_stamp(file->date_time());
  const FileEntry* entry = find_file_entry(diskettes.catalogue.file_list.get(), key);
  if (entry == nullptr || entry->stamp == stamp) return 0;
  // The extractor replaces the file: the stale copy is closed first.
  file->close();
  file.reset();
  if (!fetch_entry(diskettes, *entry, true)) return -1;
  file = open_for_update(diskettes.context, path);
  return 0;
}

}  // namespace

uint16_t file_stamp(DosDateTime date_time) {
  return static_cast<uint16_t>(date_time.time + date_time.date);
}

std::unique_ptr<Stream> open_support_file(Diskettes& diskettes, std::string_view name,
                                          std::string_view extension) {
  RunContext& context = diskettes.context;
  std::string key = std::string(name) + std::string(extension);
  std::string path = context.driver_dir_path + "\\" + key;
  std::unique_ptr<Stream> file = open_for_update(context, path);
  if (!file) {
    // Missing, or present but not writable: fetched when listed, and then
    // taken as unpacked, without a stamp test.
    const FileEntry* entry = find_file_entry(diskettes.catalogue.file_list.get(), key);
    if (entry == nullptr || !fetch_entry(diskettes, *entry, false)) return nullptr;
    return open_for_update(context, path);
  }
  if (check_file_stamp(diskettes, file, key, path) != 0) return nullptr;
  return file;
}

}  // namespace prtupg
