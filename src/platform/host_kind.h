// The kind of a host entry, as every system's listings and entries tell it.
#ifndef PRTUPG_PLATFORM_HOST_KIND_H_
#define PRTUPG_PLATFORM_HOST_KIND_H_

#include <cstdint>

#include "platform/platform.h"

namespace prtupg {

// A link is a link, whatever it points to.
enum class HostKind : uint8_t { kNone, kRegular, kFolder, kLink, kOther };

// The kind a directory search reports for an entry of the host kind.
inline NameEntry::Kind name_kind(HostKind kind) {
  switch (kind) {
    case HostKind::kRegular:
      return NameEntry::Kind::kFile;
    case HostKind::kFolder:
      return NameEntry::Kind::kFolder;
    case HostKind::kLink:
      return NameEntry::Kind::kLink;
    case HostKind::kNone:
    case HostKind::kOther:
      break;
  }
  return NameEntry::Kind::kOther;
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_KIND_H_
