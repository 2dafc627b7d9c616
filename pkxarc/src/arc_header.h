// Member headers of an ARC archive.
//
// Each member starts with 0x1A and a method byte. Method 0 ends the archive
// (nothing else follows). Otherwise come a 13-byte NUL-terminated name, the
// compressed size (4 bytes), the DOS date and time (2 bytes each), the CRC-16
// of the original data (2 bytes) and the original size (4 bytes; absent for
// method 1, whose data is stored as is), all little-endian, then the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "status.h"

namespace pkxarc {

inline constexpr std::uint8_t kHeaderMark = 0x1A;
inline constexpr std::size_t kNameFieldSize = 13;
inline constexpr std::size_t kHeaderSize = 29;
inline constexpr std::size_t kOldHeaderSize = 25;  // method 1

struct MemberHeader {
  std::uint8_t method = 0;
  std::string name;  // bytes of the name field up to its NUL (all 13 if none)
  std::uint32_t compressed_size = 0;
  std::uint16_t dos_date = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t crc = 0;
  std::uint32_t original_size = 0;
};

// Parses the header at the start of `bytes` and sets `header_size` to the
// number of bytes it takes. Method 0 yields a header with only `method` set.
[[nodiscard]] Status parse_header(std::span<const std::uint8_t> bytes, MemberHeader& header,
                                  std::size_t& header_size);

enum class MethodKind : std::uint8_t {
  end,          // 0
  member,       // 1 to 9: stored or compressed file data
  information,  // 20 to 29: archive and file comments; they hold no file
  unknown,      // any other: a file compressed in a way not handled here (10 to 19),
                // a control item such as a subdirectory (30 to 39), or reserved
};

MethodKind classify_method(std::uint8_t method);

}  // namespace pkxarc
