// The two prompts of a fetch: insert the diskette, and retry or quit.
#ifndef PRTUPG_DISKETTES_DISKETTE_PROMPT_H_
#define PRTUPG_DISKETTES_DISKETTE_PROMPT_H_

#include <string>

#include "diskettes/catalogue.h"

namespace prtupg {

struct RunContext;

// The drive text shown to the user: the diskette drive's letter and colon.
std::string diskette_drive_text(const RunContext& context);

// Asks at column 4 of row 18 for the diskette with the entry's label and
// waits for any key (not echoed; the end of the input goes on). Keys typed
// before the prompt are discarded. Rows 18 to 22 are blanked afterwards and
// the message line is restored.
void ask_for_diskette(RunContext& context, const DisketteEntry& diskette);

// The retry prompt: returns 'R' or 'X'.
char ask_retry_or_quit(RunContext& context);

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_DISKETTE_PROMPT_H_
