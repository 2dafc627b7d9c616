// Result codes shared by the archive reader, the decoders and the writer.
#pragma once

#include <cstdint>

namespace pkxarc {

enum class Status : std::uint8_t {
  ok,
  truncated,           // the input ended before the structure did
  corrupt,             // the input holds values no encoder produces
  too_long,            // decoding would produce more than the declared size
  length_mismatch,     // decoding produced fewer bytes than declared
  crc_mismatch,        // the decoded bytes do not match the stored CRC
  unsupported_method,  // a storage method this reader does not know
  disk_full,           // ENOSPC or EDQUOT while writing
  io_error,            // any other failing system call
};

// A short lower-case phrase for messages, e.g. "bad CRC".
const char* describe(Status status);

}  // namespace pkxarc
