/*
 * Collects an archive's member names, each once, by stepping from header to header over the packed
 * data between them, and returns those found before the first header that is not accepted or not
 * complete.
 */
#include "diskettes/archive_members.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos_names.h"

namespace prtupg {

namespace {

constexpr uint8_t kHeaderMark = 0x1A;
constexpr size_t kNameField = 13;
constexpr size_t kHeaderSize = 29;
constexpr size_t kStoredHeaderSize = 25;  // method 1: no original size

// Lowest byte first: 01 02 00 00 gives 513.
uint32_t read_u32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

}  // namespace

std::vector<std::string> archive_member_names(std::string_view archive) {
  std::vector<std::string> names;
  size_t position = 0;
  while (archive.size() - position >= 2 && static_cast<uint8_t>(archive[position]) == kHeaderMark) {
    uint8_t method = static_cast<uint8_t>(archive[position + 1]);
    if (method == 0) break;
    // Members of these methods are stepped over like the others, but their names are not listed.
    bool comment = method >= 20 && method <= 29;
    if (method > 9 && !comment) break;
    size_t header = method == 1 ? kStoredHeaderSize : kHeaderSize;
    if (archive.size() - position < header) break;
    std::string_view field = archive.substr(position + 2, kNameField);
    std::string name = dos_upper(field.substr(0, field.find('\0')));
    uint32_t packed = read_u32(archive, position + 15);
    // The check above left at least a header's bytes, so this subtraction cannot wrap, and
    // position never passes the archive's end.
    if (packed > archive.size() - position - header) break;
    if (!comment && is_valid_dos_name(name) &&
        std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
    position += header + packed;
  }
  return names;
}

}  // namespace prtupg
