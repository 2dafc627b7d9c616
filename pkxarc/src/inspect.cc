#include "inspect.h"

#include <cinttypes>
#include <cstdio>

#include "archive_walk.h"
#include "byte_sink.h"
#include "dos_time.h"
#include "extract.h"

namespace pkxarc {
namespace {

constexpr const char* kRowFormat = "%-12s  %10s  %10s  %-8s  %-19s  %s\n";

std::string stamp_text(std::uint16_t dos_date, std::uint16_t dos_time) {
  DosStamp stamp;
  if (!decode_dos_stamp(dos_date, dos_time, stamp)) {
    return "(no valid date)    ";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", stamp.year, stamp.month,
                stamp.day, stamp.hour, stamp.minute, stamp.second);
  return text;
}

}  // namespace

std::string method_name(std::uint8_t method) {
  switch (method) {
    case 1:
    case 2:
      return "stored";
    case 3:
      return "packed";
    case 4:
      return "squeezed";
    case 5:
    case 6:
    case 7:
    case 8:
      return "crunched";
    case 9:
      return "squashed";
    default:
      return "type " + std::to_string(method);
  }
}

std::string format_member_row(const MemberHeader& header) {
  char row[160];
  std::snprintf(row, sizeof row, "%-12s  %10" PRIu32 "  %10" PRIu32 "  %-8s  %s  %04x",
                printable(header.name).c_str(), header.original_size, header.compressed_size,
                method_name(header.method).c_str(),
                stamp_text(header.dos_date, header.dos_time).c_str(),
                static_cast<unsigned>(header.crc));
  return row;
}

int list_archive(const Options& options) {
  std::printf(kRowFormat, "Name", "Length", "Packed", "Method", "Date       Time", "CRC");
  std::printf(kRowFormat, "------------", "----------", "----------", "--------",
              "-------------------", "----");
  unsigned members = 0;
  std::uint64_t size = 0;
  std::uint64_t packed = 0;
  const WalkResult result = walk_archive(options, [&](const ArchiveEntry& entry) {
    std::printf("%s\n", format_member_row(entry.header).c_str());
    ++members;
    size += entry.header.original_size;
    packed += entry.header.compressed_size;
    return Visit::go_on;
  });
  std::printf("%u member%s, %" PRIu64 " bytes, %" PRIu64 " packed%s\n", members,
              members == 1 ? "" : "s", size, packed,
              result == WalkResult::complete ? "" : "; the archive could not be read to its end");
  std::fflush(stdout);
  return result == WalkResult::complete ? kExitOk : kExitFailure;
}

int test_archive(const Options& options) {
  unsigned members = 0;
  unsigned bad = 0;
  const WalkResult result = walk_archive(options, [&](const ArchiveEntry& entry) {
    ++members;
    const std::string shown = printable(entry.header.name);
    if (classify_method(entry.header.method) == MethodKind::unknown) {
      std::printf("%s: unknown storage method %u, not tested\n", shown.c_str(),
                  static_cast<unsigned>(entry.header.method));
      ++bad;
      return Visit::go_on;
    }
    NullSink nothing;
    const Status status = decode_member(entry.header, entry.data, nothing);
    std::printf("%s: %s\n", shown.c_str(), describe(status));
    if (status != Status::ok) {
      ++bad;
    }
    return Visit::go_on;
  });
  // "no errors" only for an archive read to its end.
  if (result != WalkResult::complete && members == 0) {
    std::printf("No member tested: the archive could not be read\n");
  } else if (result != WalkResult::complete) {
    std::printf("%u member%s tested, %u with errors; the archive could not be read to its end\n",
                members, members == 1 ? "" : "s", bad);
  } else if (bad == 0) {
    std::printf("%u member%s tested, no errors\n", members, members == 1 ? "" : "s");
  } else {
    std::printf("%u member%s tested, %u with errors\n", members, members == 1 ? "" : "s", bad);
  }
  std::fflush(stdout);
  return bad == 0 && result == WalkResult::complete ? kExitOk : kExitFailure;
}

}  // namespace pkxarc
