#include "status.h"

namespace pkxarc {

const char* describe(Status status) {
  switch (status) {
    case Status::ok:
      return "ok";
    case Status::truncated:
      return "truncated data";
    case Status::corrupt:
      return "corrupt data";
    case Status::too_long:
      return "data longer than its declared size";
    case Status::length_mismatch:
      return "data shorter than its declared size";
    case Status::crc_mismatch:
      return "bad CRC";
    case Status::unsupported_method:
      return "unknown storage method";
    case Status::disk_full:
      return "disk full";
    case Status::io_error:
      return "I/O error";
  }
  return "unknown error";
}

}  // namespace pkxarc
