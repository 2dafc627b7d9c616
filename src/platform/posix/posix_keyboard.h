// The keyboard on a file descriptor.
//
// A terminal is put into raw mode for the console's lifetime (no line
// editing, no echo, Enter gives carriage return as the PC's keyboard does,
// Ctrl-C still raises SIGINT) and keys are read one at a time. Any other
// input gives one key per byte, in order, and never counts a key as typed
// ahead; its end, or a descriptor that is not open, is the end of the keys.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_

#include <cstdint>
#include <functional>
#include <optional>

namespace prtupg {

class PosixKeyboard {
 public:
  // Reads keys from fd, which it does not own.
  explicit PosixKeyboard(int fd);
  // Puts the terminal's settings back.
  ~PosixKeyboard();
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  // True when a key can be read at once (a terminal only).
  bool key_waiting();
  // Waits for the next key; nullopt at the end of the input. When the
  // process is continued after a stop during the wait, on_continued runs
  // and the wait goes on.
  std::optional<uint8_t> read_key(const std::function<void()>& on_continued = {});
  // Puts the terminal's settings back, as they were before the keyboard.
  void restore();

 private:
  int fd_;
  bool terminal_ = false;
  bool raw_ = false;
  bool at_end_ = false;
};

using HostKeyboard = PosixKeyboard;

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_KEYBOARD_H_
