#include "diskettes/support_file.h"

#include <string>

#include "base/run_context.h"
#include "diskettes/catalogue.h"
#include "diskettes/diskette_fetch.h"
#include "diskettes/diskette_prompt.h"

namespace prtupg {

namespace {

std::unique_ptr<Stream> open_for_update(RunContext& context, const std::string& path) {
  return context.platform.open_file(path, OpenMode::kReadUpdate, context.default_file_mode);
}

std::string archive_text(const RunContext& context, const FileEntry& entry) {
  return diskette_drive_text(context) + entry.diskette->archive;
}

// Unpacks the archive that holds the entry's file, and reopens the file.
// An entry without a diskette cannot be fetched. `before` tells why the
// copy in the driver directory would not do, for the report of a fetch
// that failed; `stale` whether the copy is there with another stamp.
SupportFile fetch_and_open(Diskettes& diskettes, const FileEntry& entry, const std::string& path,
                           const std::string& before, bool stale) {
  RunContext& context = diskettes.context;
  if (entry.diskette == nullptr) {
    context.reports.send(context.platform, entry.name + ": " + before +
                                               ", and the catalogue names no diskette for it");
    return {};
  }
  if (diskettes.observer) diskettes.observer->fetch_started(entry, stale);
  StatusCode fetched = fetch_from_diskette(diskettes, *entry.diskette);
  // A fetch after which the run cannot go on is handed up as it is.
  if (fetched == kFinalWriteFailed || fetched == kNullDeviceUnavailable) {
    return {nullptr, Status::end_of_run(context.memory, fetched)};
  }
  if (diskettes.observer) diskettes.observer->fetch_finished(entry, fetched);
  if (fetched != kOk) {
    context.reports.send(context.platform, entry.name + ": " + before + ", and the fetch from " +
                                               archive_text(context, entry) + " failed");
    return {};
  }
  std::unique_ptr<Stream> file = open_for_update(context, path);
  if (!file) {
    context.reports.send(context.platform, entry.name + ": " +
                                               context.platform.last_error().describe() +
                                               ", after unpacking " + archive_text(context, entry));
    return {};
  }
  diskettes.fetched.push_back({entry.name, archive_text(context, entry), diskettes.last_unpacked});
  return {std::move(file), kOk};
}

}  // namespace

uint16_t file_stamp(DosDateTime date_time) {
  return static_cast<uint16_t>(date_time.time + date_time.date);
}

SupportFile open_support_file(Diskettes& diskettes, std::string_view name,
                              std::string_view extension) {
  RunContext& context = diskettes.context;
  std::string key = std::string(name) + std::string(extension);
  std::string path = context.driver_dir_path + "\\" + key;
  std::unique_ptr<Stream> file = open_for_update(context, path);
  const FileEntry* entry = find_file_entry(diskettes.catalogue.file_list.get(), key);
  if (!file) {
    // Missing, or present but not writable: fetched when listed, and then
    // taken as unpacked, without a stamp test.
    std::string why = context.platform.last_error().describe();
    if (entry == nullptr) {
      context.reports.send(context.platform,
                           key + ": " + why + ", and the catalogue does not list it");
      return {};
    }
    return fetch_and_open(diskettes, *entry, path, why, false);
  }
  // A listed file whose stamp differs either way is fetched again; the
  // extractor replaces it, so the stale copy is closed first.
  if (entry == nullptr || entry->stamp == file_stamp(file->date_time())) {
    return {std::move(file), kOk};
  }
  file->close_after_reading();
  file.reset();
  return fetch_and_open(
      diskettes, *entry, path,
      "the copy in " + context.driver_dir_path + " is not the catalogue's version", true);
}

}  // namespace prtupg
