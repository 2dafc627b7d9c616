// Asking for a distribution diskette and unpacking its archive into the
// current directory with the extractor pkxarc.
#ifndef PRTUPG_DISKETTES_DISKETTE_FETCH_H_
#define PRTUPG_DISKETTES_DISKETTE_FETCH_H_

#include "base/status_codes.h"
#include "diskettes/catalogue.h"
#include "diskettes/diskettes.h"

namespace prtupg {

// Makes sure the diskette's archive is in the diskette drive (prompting as
// often as needed) and unpacks it. Returns 0, -1 when the user quit, or -125
// when the extractor failed (exit status 7 also sets disk_write_failed);
// or a code after which the run cannot go on, which the caller hands up:
// -129 when the barrier before the fetch failed, -9998 when the
// extractor's output could not be sent to the null device.
[[nodiscard]] StatusCode fetch_from_diskette(Diskettes& diskettes, const DisketteEntry& diskette);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_DISKETTE_FETCH_H_
