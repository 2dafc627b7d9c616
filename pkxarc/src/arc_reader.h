// Walking an ARC archive held in memory and decoding its members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "arc_header.h"
#include "byte_sink.h"

namespace pkxarc {

struct ArchiveEntry {
  MemberHeader header;
  std::span<const std::uint8_t> data;  // the compressed_size bytes after the header
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::span<const std::uint8_t> archive) : archive_(archive) {}

  // Reads the next entry. At the end marker it returns ok with method 0 and
  // stays there. After an error the rest of the archive cannot be located:
  // every later call fails the same way.
  [[nodiscard]] Status next(ArchiveEntry& entry);

  std::size_t offset() const { return pos_; }

 private:
  std::span<const std::uint8_t> archive_;
  std::size_t pos_ = 0;
  Status error_ = Status::ok;
};

// Decodes the data of a member with method 1 to 9 into `out`, checking that
// it yields exactly original_size bytes with the stored CRC. Output beyond the
// declared size is refused before it reaches `out`. Bytes reach `out` before
// the CRC is known: on failure the caller discards them.
[[nodiscard]] Status decode_member(const MemberHeader& header, std::span<const std::uint8_t> data,
                                   ByteSink& out);

}  // namespace pkxarc
