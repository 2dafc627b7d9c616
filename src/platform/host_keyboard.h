// The keyboard on the process's input, declared once for every system and
// defined by each (the systems' keyboard headers tell how each reads it).
// An interactive input (a terminal, a console) has its line editing and
// echo turned off for the keyboard's lifetime and is read key by key; any
// other input gives one key per byte, in order, and never counts a key as
// typed ahead; its end, or an input that is not open, is the end of the
// keys.
#ifndef PRTUPG_PLATFORM_HOST_KEYBOARD_H_
#define PRTUPG_PLATFORM_HOST_KEYBOARD_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace prtupg {

#ifdef _WIN32
using HostHandle = void*;  // a HANDLE
#else
using HostHandle = int;  // a file descriptor
#endif

class HostKeyboard {
 public:
  // Reads keys from the input, which it does not own.
  explicit HostKeyboard(HostHandle input);
  // Puts the input's settings back.
  ~HostKeyboard();
  HostKeyboard(const HostKeyboard&) = delete;
  HostKeyboard& operator=(const HostKeyboard&) = delete;

  // True when a key can be read at once (an interactive input only).
  bool key_waiting();
  // Waits for the next key; nullopt at the end of the input. When the
  // process is continued after a stop during the wait (a POSIX terminal's
  // job control), on_continued runs and the wait goes on.
  std::optional<uint8_t> read_key(const std::function<void()>& on_continued = {});
  // Puts the input's settings back, as they were before the keyboard.
  void restore();

 private:
  // The system's call that puts the interactive input's settings back.
  static void put_back_settings();

  HostHandle input_;
  bool interactive_ = false;  // a terminal or a console
  bool raw_ = false;          // its settings were changed, to be put back
  bool at_end_ = false;
  std::deque<uint8_t> keys_;  // keys read from a console at once, not yet returned
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_KEYBOARD_H_
