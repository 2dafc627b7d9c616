// Opening the support files of the driver directory (PRINTER.MFG, the .LST
// name lists and the .FFF font files), fetching a current copy from the
// distribution diskettes when the file is missing or its stamp differs
// from the catalogue's.
#ifndef PRTUPG_DISKETTES_SUPPORT_FILE_H_
#define PRTUPG_DISKETTES_SUPPORT_FILE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/status.h"
#include "diskettes/diskettes.h"
#include "platform/platform.h"

namespace prtupg {

// The stamp of a file: its DOS time word plus its DOS date word, modulo
// 65536.
uint16_t file_stamp(DosDateTime date_time);

// An opened support file: the stream, null when no current copy could be
// had, and with it the end of the run when a fetch met a failure after
// which the run cannot go on (otherwise 0).
struct SupportFile {
  std::unique_ptr<Stream> file;
  Status status;
};

// Opens driver_dir_path\NAME.EXT with mode "r+", fetching it from diskette
// when it is missing or stale and the catalogue lists it.
[[nodiscard]] SupportFile open_support_file(Diskettes& diskettes, std::string_view name,
                                            std::string_view extension);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_SUPPORT_FILE_H_
