// The names of the files a diskette's ARC archive holds, read from its
// member headers: what the extractor writes when it unpacks the whole
// archive without a failure, told in the closing summary.
//
// Each member starts with 0x1A and a method byte; method 0 ends the
// archive. Then come a 13-byte name ended by NUL, the packed size (4
// bytes, little-endian), date, time and CRC (2 bytes each) and, except for
// method 1, the original size (4 bytes), then the packed data. Methods 20
// to 29 are comments, which hold no file.
#ifndef PRTUPG_DISKETTES_ARCHIVE_MEMBERS_H_
#define PRTUPG_DISKETTES_ARCHIVE_MEMBERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// The member names in capitals, each once, in archive order; only valid
// 8.3 names (the extractor refuses the others). Reading stops at the end
// marker, a damaged header or an unknown method.
std::vector<std::string> archive_member_names(std::string_view archive);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_ARCHIVE_MEMBERS_H_
