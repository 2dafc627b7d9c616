#include "extract.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "arc_reader.h"
#include "archive_walk.h"
#include "dos_time.h"
#include "member_name.h"
#include "member_writer.h"
#include "platform/dos_names.h"

namespace pkxarc {
namespace {

void report_write_error(const std::string& name, Status status, const MemberWriter& writer) {
  std::printf("pkxarc: %s: %s (%s: %s), not written\n", printable(name).c_str(), describe(status),
              writer.failed_call(), std::strerror(writer.error_number()));
}

enum class Outcome { written, failed, disk_full };

Outcome extract_member(const ArchiveEntry& entry) {
  const MemberHeader& header = entry.header;
  const std::string shown = printable(header.name);
  switch (check_member_name(header.name)) {
    case NameCheck::ok:
      break;
    case NameCheck::has_path:
      std::printf("pkxarc: %s: name holds a path, not written\n", shown.c_str());
      return Outcome::failed;
    case NameCheck::invalid:
      std::printf("pkxarc: %s: not a valid DOS file name, not written\n", shown.c_str());
      return Outcome::failed;
  }
  const std::string target = prtupg::dos_upper(header.name);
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
  bool failed = false;
  bool disk_full = false;
  const WalkResult result = walk_archive(options, [&](const ArchiveEntry& entry) {
    if (classify_method(entry.header.method) == MethodKind::unknown) {
      std::printf("pkxarc: %s: unknown storage method %u, skipped\n",
                  printable(entry.header.name).c_str(), static_cast<unsigned>(entry.header.method));
      failed = true;
      return Visit::go_on;
    }
    const Outcome outcome = extract_member(entry);
    if (outcome == Outcome::disk_full) {
      disk_full = true;
      return Visit::stop;
    }
    if (outcome == Outcome::failed) {
      failed = true;
    }
    return Visit::go_on;
  });
  std::fflush(stdout);
  if (disk_full) {
    return kExitDiskFull;
  }
  return failed || result != WalkResult::complete ? kExitFailure : kExitOk;
}

}  // namespace pkxarc
