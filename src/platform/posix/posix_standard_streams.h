// Standard input, output and error that the parent left closed.
//
// A descriptor 0, 1 or 2 that is not open would be handed to the next file
// the program opens: the screen's output would then be written into
// PRINTER.MFG or a driver, and the keyboard would read a file. Each closed
// one is opened on /dev/null first, so the output goes nowhere and the
// input is at its end at once.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_STANDARD_STREAMS_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_STANDARD_STREAMS_H_

namespace prtupg {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed.
void open_closed_standard_streams();

// True when both descriptors are the same terminal (a standard error that
// lands on the screen's terminal), not merely terminals.
bool same_terminal(int fd, int other);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_STANDARD_STREAMS_H_
