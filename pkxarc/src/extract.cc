#include "extract.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "archive_file.h"
#include "arc_reader.h"
#include "dos_names.h"
#include "dos_time.h"
#include "member_writer.h"

namespace pkxarc {
namespace {

// Member names come from the archive: show control and non-ASCII bytes as '?'.
std::string printable(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c < 0x20 || c > 0x7E) {
      c = '?';
    }
  }
  return result;
}

const char* load_error_text(ArchiveFile::Error error, int error_number) {
  switch (error) {
    case ArchiveFile::Error::not_regular:
      return "not a regular file";
    case ArchiveFile::Error::too_large:
      return "archive too large";
    case ArchiveFile::Error::no_memory:
      return "out of memory";
    case ArchiveFile::Error::open:
    case ArchiveFile::Error::read:
    case ArchiveFile::Error::none:
      break;
  }
  return std::strerror(error_number);
}

bool matches_any(const Options& options, std::string_view name) {
  for (const std::string& pattern : options.patterns) {
    if (matches_pattern(pattern, name)) {
      return true;
    }
  }
  return false;
}

void report_write_error(const std::string& name, Status status, const MemberWriter& writer) {
  std::printf("pkxarc: %s: %s (%s: %s), not written\n", printable(name).c_str(), describe(status),
              writer.failed_call(), std::strerror(writer.error_number()));
}

enum class Outcome { written, failed, disk_full };

Outcome extract_member(const ArchiveEntry& entry) {
  const MemberHeader& header = entry.header;
  const std::string shown = printable(header.name);
  switch (check_dos_name(header.name)) {
    case NameCheck::ok:
      break;
    case NameCheck::has_path:
      std::printf("pkxarc: %s: name holds a path, not written\n", shown.c_str());
      return Outcome::failed;
    case NameCheck::invalid:
      std::printf("pkxarc: %s: not a valid DOS file name, not written\n", shown.c_str());
      return Outcome::failed;
  }
  const std::string target = to_upper_ascii(header.name);
  std::printf("Extracting: %s\n", printable(target).c_str());

  MemberWriter writer;
  Status status = writer.open();
  if (status != Status::ok) {
    report_write_error(target, status, writer);
    return status == Status::disk_full ? Outcome::disk_full : Outcome::failed;
  }
  status = decode_member(header, entry.data, writer);
  if (status == Status::disk_full || status == Status::io_error) {
    writer.abandon();
    report_write_error(target, status, writer);
    return status == Status::disk_full ? Outcome::disk_full : Outcome::failed;
  }
  if (status != Status::ok) {
    writer.abandon();
    std::printf("pkxarc: %s: %s, not written\n", printable(target).c_str(), describe(status));
    return Outcome::failed;
  }
  std::time_t mtime = 0;
  const bool has_time = dos_to_time(header.dos_date, header.dos_time, mtime);
  status = writer.commit(target, has_time ? &mtime : nullptr);
  if (status != Status::ok) {
    report_write_error(target, status, writer);
    return status == Status::disk_full ? Outcome::disk_full : Outcome::failed;
  }
  return Outcome::written;
}

}  // namespace

int extract_archive(const Options& options) {
  ArchiveFile file;
  if (const ArchiveFile::Error error = file.load(options.archive.c_str()); error != ArchiveFile::Error::none) {
    std::printf("pkxarc: %s: %s\n", options.archive.c_str(), load_error_text(error, file.error_number()));
    return kExitFailure;
  }

  ArchiveReader reader(file.bytes());
  bool failed = false;
  for (;;) {
    ArchiveEntry entry;
    const Status status = reader.next(entry);
    if (status != Status::ok) {
      std::printf("pkxarc: %s: %s in archive at offset %zu, stopping\n", options.archive.c_str(),
                  status == Status::truncated ? "truncated header or data" : "no member header",
                  reader.offset());
      failed = true;
      break;
    }
    const MethodKind kind = classify_method(entry.header.method);
    if (kind == MethodKind::end) {
      break;
    }
    if (kind == MethodKind::information || !matches_any(options, entry.header.name)) {
      continue;
    }
    if (kind == MethodKind::unknown) {
      std::printf("pkxarc: %s: unknown storage method %u, skipped\n", printable(entry.header.name).c_str(),
                  static_cast<unsigned>(entry.header.method));
      failed = true;
      continue;
    }
    const Outcome outcome = extract_member(entry);
    if (outcome == Outcome::disk_full) {
      std::fflush(stdout);
      return kExitDiskFull;
    }
    if (outcome == Outcome::failed) {
      failed = true;
    }
  }
  std::fflush(stdout);
  return failed ? kExitFailure : kExitOk;
}

}  // namespace pkxarc
