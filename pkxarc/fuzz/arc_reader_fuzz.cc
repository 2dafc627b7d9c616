// Fuzz target: walks an archive in memory and decodes every member, once with
// its own method and once with each other method, so that every decoder sees
// arbitrary data. Nothing is written to files. It checks what the reader and
// the decoders promise: the walk moves forward inside the input and stops
// only at the end marker or on a header error that stays; a decoder returns
// only a decoding status, passes on no byte past the declared size, and
// reports a member good only with exactly that size and the stored CRC.
// The corpus holds a member of each method and one squeezed member whose
// tree has the most nodes a table may hold (256), a boundary that mutation
// does not reach; the dictionary gives the method bytes and those limits.
//
// libFuzzer dictionary: pkxarc/fuzz/arc.dict
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "arc_reader.h"
#include "crc16.h"
#include "dos_time.h"
#include "member_name.h"
#include "platform/dos_names.h"

namespace {

using pkxarc::Status;

void require(bool condition) {
  if (!condition) std::abort();
}

// Counts and checksums what reaches it; never refuses.
class TallySink final : public pkxarc::ByteSink {
 public:
  Status write(std::span<const std::uint8_t> bytes) override {
    count += bytes.size();
    crc = pkxarc::crc16_update(crc, bytes);
    return Status::ok;
  }
  std::uint64_t count = 0;
  std::uint16_t crc = 0;
};

void check_decode(const pkxarc::MemberHeader& header, std::span<const std::uint8_t> data) {
  TallySink sink;
  const Status status = pkxarc::decode_member(header, data, sink);
  require(sink.count <= header.original_size);
  const bool known = header.method >= 1 && header.method <= 9;
  require((status == Status::unsupported_method) == !known);
  switch (status) {
    case Status::ok:
      require(sink.count == header.original_size && sink.crc == header.crc);
      break;
    case Status::truncated:
    case Status::corrupt:
    case Status::too_long:
    case Status::length_mismatch:
    case Status::crc_mismatch:
    case Status::unsupported_method:
      break;
    case Status::disk_full:
    case Status::io_error:
      require(false);  // only the sink can fail so, and this one never does
      break;
  }
}

void check_name(const std::string& name) {
  require(prtupg::matches_dos_pattern("*.*", name));
  if (pkxarc::check_member_name(name) == pkxarc::NameCheck::ok) {
    require(name.size() <= 12);
    require(prtupg::matches_dos_pattern(prtupg::dos_upper(name), name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  pkxarc::ArchiveReader reader(input);
  for (;;) {
    const std::size_t before = reader.offset();
    pkxarc::ArchiveEntry entry;
    const Status status = reader.next(entry);
    require(reader.offset() <= size);
    if (status != Status::ok) {
      require(status == Status::truncated || status == Status::corrupt);
      require(reader.offset() == before && reader.next(entry) == status);
      break;
    }
    if (entry.header.method == 0) {
      require(reader.offset() == before && reader.next(entry) == Status::ok &&
              entry.header.method == 0);
      break;
    }
    require(reader.offset() > before);
    require(entry.data.data() >= input.data() &&
            entry.data.data() + entry.data.size() == input.data() + reader.offset());
    require(entry.data.size() == entry.header.compressed_size);

    check_name(entry.header.name);
    std::time_t mtime = 0;
    (void)pkxarc::dos_to_time(entry.header.dos_date, entry.header.dos_time, mtime);

    check_decode(entry.header, entry.data);
    for (std::uint8_t method = 1; method <= 9; ++method) {
      if (method != entry.header.method) {
        pkxarc::MemberHeader other = entry.header;
        other.method = method;
        check_decode(other, entry.data);
      }
    }
  }
  return 0;
}
