// Not built yet: the diskette prompt and unpacking.
#include "diskettes/diskette_fetch.h"

namespace prtupg {

StatusCode fetch_from_diskette(Run&, const DisketteEntry&) { return kExtractorFailed; }
char ask_retry_or_quit(Run&) { return 'X'; }

}  // namespace prtupg
