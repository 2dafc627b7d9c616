// The keyboard (platform/host_keyboard.h) on a file descriptor.
//
// A terminal is put into raw mode for the keyboard's lifetime (no line
// editing, no echo, Enter gives carriage return as the PC's keyboard does,
// Ctrl-C still raises SIGINT) and keys are read one at a time.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_

#include "platform/host_keyboard.h"

namespace prtupg {

using PosixKeyboard = HostKeyboard;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_
