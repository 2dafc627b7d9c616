// The keyboard (platform/host_keyboard.h) on a Windows input handle.
//
// A console is read key by key with ReadConsoleInputW, its line editing and
// echo turned off for the keyboard's lifetime (Ctrl-C still reaches the
// control handler). A key that gives a character gives its code page 437
// byte (Enter gives carriage return, as on the PC); a key without one (an
// arrow, a function key) gives 0 and then its scan code, as the PC's BIOS
// does; Shift, Ctrl, Alt and the lock keys alone give nothing. A console
// program is never stopped and continued: read_key's on_continued never
// runs.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_

#include "platform/host_keyboard.h"

namespace prtupg {

using Win32Keyboard = HostKeyboard;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_
