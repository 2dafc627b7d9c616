// The two prompts of a fetch: insert the diskette, and retry or quit.
#ifndef PRTUPG_DISKETTES_DISKETTE_PROMPT_H_
#define PRTUPG_DISKETTES_DISKETTE_PROMPT_H_

#include "diskettes/catalogue.h"

namespace prtupg {

struct Run;

// The drive text shown to the user: the diskette drive's letter and colon.
std::string diskette_drive_text(const Run& run);

// Asks at column 4 of row 18 for the diskette with the entry's label and
// waits for any key (not echoed; the end of the input goes on). Keys typed
// before the prompt are discarded. Rows 18 to 22 are blanked afterwards and
// the message line is restored.
void ask_for_diskette(Run& run, const DisketteEntry& diskette);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_DISKETTE_PROMPT_H_
