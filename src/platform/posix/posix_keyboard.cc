#include "platform/posix/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_cleanup.h"

namespace prtupg {

PosixKeyboard::PosixKeyboard(int fd) : fd_(fd) {
  if (fcntl(fd_, F_GETFD) < 0) {
    at_end_ = true;
    return;
  }
  terminal_ = isatty(fd_) != 0;
  termios settings = {};
  if (!terminal_ || tcgetattr(fd_, &settings) != 0) return;
  remember_terminal(fd_, settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  raw_ = tcsetattr(fd_, TCSANOW, &settings) == 0;
  if (raw_) remember_active_terminal(settings);
}

PosixKeyboard::~PosixKeyboard() { restore(); }

void PosixKeyboard::restore() {
  if (raw_) forget_terminal();
  raw_ = false;
}

bool PosixKeyboard::key_waiting() {
  if (!terminal_ || at_end_) return false;
  pollfd entry = {fd_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & POLLIN) != 0;
}

std::optional<uint8_t> PosixKeyboard::read_key(const std::function<void()>& on_continued) {
  if (at_end_) return std::nullopt;
  unsigned char key = 0;
  for (;;) {
    ssize_t got = ::read(fd_, &key, 1);
    if (got == 1) return key;
    if (got < 0 && errno == EINTR) {
      if (take_continued() && on_continued) on_continued();
      continue;
    }
    at_end_ = true;
    return std::nullopt;
  }
}

}  // namespace prtupg
