/*
 * Puts changed input settings back, and not twice when restore() repeats.
 */
#include "platform/host_keyboard.h"

namespace prtupg {

HostKeyboard::~HostKeyboard() { restore(); }

void HostKeyboard::restore() {
  if (raw_) put_back_settings();
  raw_ = false;
}

}  // namespace prtupg
