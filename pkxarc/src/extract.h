// Unpacks the members of an archive that match the patterns into the current
// directory, reporting each on standard output.
#pragma once

#include "cli.h"

namespace pkxarc {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // anything but a full disk
inline constexpr int kExitDiskFull = 7;  // stops at once, no partial member

int extract_archive(const Options& options);

}  // namespace pkxarc
