#include "arc_header.h"

#include <algorithm>

namespace pkxarc {
namespace {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace

Status parse_header(std::span<const std::uint8_t> bytes, MemberHeader& header,
                    std::size_t& header_size) {
  header = MemberHeader{};
  header_size = 0;
  if (bytes.empty()) {
    return Status::truncated;
  }
  if (bytes[0] != kHeaderMark) {
    return Status::corrupt;
  }
  if (bytes.size() < 2) {
    return Status::truncated;
  }
  header.method = bytes[1];
  if (header.method == 0) {
    header_size = 2;
    return Status::ok;
  }
  const std::size_t size = header.method == 1 ? kOldHeaderSize : kHeaderSize;
  if (bytes.size() < size) {
    return Status::truncated;
  }
  const auto name_field = bytes.subspan(2, kNameFieldSize);
  const auto name_end = std::find(name_field.begin(), name_field.end(), std::uint8_t{0});
  header.name.assign(name_field.begin(), name_end);
  header.compressed_size = read_u32(bytes, 15);
  header.dos_date = read_u16(bytes, 19);
  header.dos_time = read_u16(bytes, 21);
  header.crc = read_u16(bytes, 23);
  header.original_size = header.method == 1 ? header.compressed_size : read_u32(bytes, 25);
  header_size = size;
  return Status::ok;
}

MethodKind classify_method(std::uint8_t method) {
  if (method == 0) {
    return MethodKind::end;
  }
  if (method <= 9) {
    return MethodKind::member;
  }
  if (method >= 20 && method <= 29) {
    return MethodKind::information;
  }
  return MethodKind::unknown;
}

}  // namespace pkxarc
