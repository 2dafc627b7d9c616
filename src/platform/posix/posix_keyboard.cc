#include "platform/posix/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_cleanup.h"

namespace prtupg {

HostKeyboard::HostKeyboard(int fd) : input_(fd) {
  if (fcntl(input_, F_GETFD) < 0) {
    at_end_ = true;
    return;
  }
  interactive_ = isatty(input_) != 0;
  termios settings = {};
  if (!interactive_ || tcgetattr(input_, &settings) != 0) return;
  remember_terminal(input_, settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  raw_ = tcsetattr(input_, TCSANOW, &settings) == 0;
  if (raw_) remember_active_terminal(settings);
}

void HostKeyboard::put_back_settings() { forget_terminal(); }

bool HostKeyboard::key_waiting() {
  if (!interactive_ || at_end_) return false;
  pollfd entry = {input_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & POLLIN) != 0;
}

std::optional<uint8_t> HostKeyboard::read_key(const std::function<void()>& on_continued) {
  if (at_end_) return std::nullopt;
  unsigned char key = 0;
  for (;;) {
    ssize_t got = ::read(input_, &key, 1);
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
