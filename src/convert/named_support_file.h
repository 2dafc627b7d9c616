// Opening a support file whose name a data file gave (a driver's CLST, SLST
// or FF string, a name list's FF string). Such a name is outside input: it
// may only name a file of the driver directory.
#ifndef PRTUPG_CONVERT_NAMED_SUPPORT_FILE_H_
#define PRTUPG_CONVERT_NAMED_SUPPORT_FILE_H_

#include <string_view>

#include "diskettes/support_file.h"

namespace prtupg {

// Opens NAME.EXT of the driver directory through open_support_file when the
// name is a plain base name (1 to 8 DOS name characters: no drive, no
// separator, no dot). Any other name cannot be had: no stream, and nothing
// is opened, fetched or created.
[[nodiscard]] SupportFile open_named_support_file(Diskettes& diskettes, std::string_view base_name,
                                                  std::string_view extension);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_NAMED_SUPPORT_FILE_H_
