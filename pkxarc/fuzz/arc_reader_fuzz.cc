// Fuzz target: walks an archive in memory and decodes every member, once with
// its own method and once with each other method, so that every decoder sees
// arbitrary data. Nothing is written to files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "arc_reader.h"
#include "dos_names.h"
#include "dos_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pkxarc::ArchiveReader reader(std::span(data, size));
  for (;;) {
    pkxarc::ArchiveEntry entry;
    if (reader.next(entry) != pkxarc::Status::ok || entry.header.method == 0) {
      break;
    }
    (void)pkxarc::check_dos_name(entry.header.name);
    (void)pkxarc::matches_pattern(entry.header.name, "*.*");
    (void)pkxarc::matches_pattern("*.*", entry.header.name);
    std::time_t mtime = 0;
    (void)pkxarc::dos_to_time(entry.header.dos_date, entry.header.dos_time, mtime);

    pkxarc::NullSink sink;
    (void)pkxarc::decode_member(entry.header, entry.data, sink);
    for (std::uint8_t method = 1; method <= 9; ++method) {
      if (method != entry.header.method) {
        pkxarc::MemberHeader other = entry.header;
        other.method = method;
        (void)pkxarc::decode_member(other, entry.data, sink);
      }
    }
  }
  return 0;
}
