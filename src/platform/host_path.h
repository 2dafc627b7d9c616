// The host's own path type: UTF-16 on Windows, bytes elsewhere. Code above
// the systems' folders holds host paths only as this type.
#ifndef PRTUPG_PLATFORM_HOST_PATH_H_
#define PRTUPG_PLATFORM_HOST_PATH_H_

#include <string>
#include <string_view>

namespace prtupg {

#ifdef _WIN32
using HostPath = std::wstring;
#else
using HostPath = std::string;
#endif
using HostPathView = std::basic_string_view<HostPath::value_type>;

// The path in UTF-8 (bytes as they are where the host's paths are bytes):
// for reports, and for the names group commit keeps. Where paths are bytes
// it is the path itself, not a copy.
#ifdef _WIN32
std::string host_utf8(const HostPath& path);
#else
inline const std::string& host_utf8(const HostPath& path) { return path; }
#endif

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_PATH_H_
