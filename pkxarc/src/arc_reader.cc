#include "arc_reader.h"

#include "checked_sink.h"
#include "lzw_dynamic.h"
#include "lzw_hashed.h"
#include "rle90.h"
#include "squeeze.h"

namespace pkxarc {

Status ArchiveReader::next(ArchiveEntry& entry) {
  entry = ArchiveEntry{};
  if (error_ != Status::ok) {
    return error_;
  }
  std::size_t header_size = 0;
  const Status status = parse_header(archive_.subspan(pos_), entry.header, header_size);
  if (status != Status::ok) {
    return error_ = status;
  }
  if (entry.header.method == 0) {
    return Status::ok;  // pos_ stays on the end marker
  }
  const std::size_t data_start = pos_ + header_size;
  if (entry.header.compressed_size > archive_.size() - data_start) {
    return error_ = Status::truncated;
  }
  entry.data = archive_.subspan(data_start, entry.header.compressed_size);
  pos_ = data_start + entry.header.compressed_size;
  return Status::ok;
}

namespace {

Status decode_lzw_dynamic_packed(std::span<const std::uint8_t> data, ByteSink& rle) {
  // Method 8 data starts with the widest code size used; 12 is all there is.
  if (data.empty()) {
    return Status::truncated;
  }
  if (data[0] != kCrunchMaxBits) {
    return Status::corrupt;
  }
  return lzw_dynamic_decode(data.subspan(1), kCrunchMaxBits, rle);
}

Status decode_with_rle(const MemberHeader& header, std::span<const std::uint8_t> data,
                       ByteSink& out) {
  Rle90Sink rle(out, rle90_max_coded_size(header.original_size));
  Status status = Status::ok;
  switch (header.method) {
    case 3:
      status = rle.write(data);
      break;
    case 4:
      status = unsqueeze(data, rle);
      break;
    case 6:
      status = lzw_hashed_decode(data, HashVariant::midsquare, rle);
      break;
    case 7:
      status = lzw_hashed_decode(data, HashVariant::multiplicative, rle);
      break;
    case 8:
      status = decode_lzw_dynamic_packed(data, rle);
      break;
    default:
      return Status::unsupported_method;
  }
  if (status != Status::ok) {
    return status;
  }
  return rle.finish();
}

}  // namespace

Status decode_member(const MemberHeader& header, std::span<const std::uint8_t> data,
                     ByteSink& out) {
  CheckedSink checked(out, header.original_size);
  Status status = Status::ok;
  switch (header.method) {
    case 1:
    case 2:
      status = checked.write(data);
      break;
    case 5:
      status = lzw_hashed_decode(data, HashVariant::midsquare, checked);
      break;
    case 9:
      status = lzw_dynamic_decode(data, kSquashMaxBits, checked);
      break;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
      status = decode_with_rle(header, data, checked);
      break;
    default:
      return Status::unsupported_method;
  }
  if (status != Status::ok) {
    return status;
  }
  if (checked.count() != header.original_size) {
    return Status::length_mismatch;
  }
  if (checked.crc() != header.crc) {
    return Status::crc_mismatch;
  }
  return Status::ok;
}

}  // namespace pkxarc
