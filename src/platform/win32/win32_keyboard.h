// The keyboard on a Windows input handle.
//
// A console is read key by key with ReadConsoleInputW, its line editing and
// echo turned off for the keyboard's lifetime (Ctrl-C still reaches the
// control handler). A key that gives a character gives its code page 437
// byte (Enter gives carriage return, as on the PC); a key without one (an
// arrow, a function key) gives 0 and then its scan code, as the PC's BIOS
// does; Shift, Ctrl, Alt and the lock keys alone give nothing. Any other
// input gives one key per byte, in order, and never counts a key as typed
// ahead; its end, or a handle that is not open, is the end of the keys.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace prtupg {

class Win32Keyboard {
 public:
  // Reads keys from the handle, which it does not own.
  explicit Win32Keyboard(HANDLE input);
  // Puts the console's input mode back.
  ~Win32Keyboard();
  Win32Keyboard(const Win32Keyboard&) = delete;
  Win32Keyboard& operator=(const Win32Keyboard&) = delete;

  // True when a key can be read at once (a console only).
  bool key_waiting();
  // Waits for the next key; nullopt at the end of the input. A console
  // program is never stopped and continued: on_continued never runs.
  std::optional<uint8_t> read_key(const std::function<void()>& on_continued = {});
  // Puts the console's input mode back, as it was before the keyboard.
  void restore();

 private:
  // Moves the keys of the console's waiting events into keys_; with wait
  // set, waits until there is at least one.
  bool take_console_keys(bool wait);
  std::optional<uint8_t> read_byte();

  HANDLE input_;
  bool console_ = false;
  bool changed_mode_ = false;
  bool at_end_ = false;
  std::deque<uint8_t> keys_;  // keys read from the console, not yet returned
};

using HostKeyboard = Win32Keyboard;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_KEYBOARD_H_
