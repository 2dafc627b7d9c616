#include "platform/win32/win32_keyboard.h"

#include <algorithm>
#include <deque>
#include <string>

#include <windows.h>

#include "platform/win32/win32_cleanup.h"
#include "platform/win32/win32_text.h"

namespace prtupg {

namespace {

bool is_modifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

// The bytes a key press gives: its character's byte, or 0 and the scan
// code; none for a modifier alone or a character code page 437 lacks.
std::string key_bytes(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return "";
  wchar_t character = key.uChar.UnicodeChar;
  // Enter, Tab, Backspace, Escape and the Ctrl keys give control codes,
  // which are their bytes (the table of glyphs has none of them).
  if (character != 0 && (character < 0x20 || character == 0x7F)) {
    return std::string(1, static_cast<char>(character));
  }
  if (character != 0) return wide_to_cp437(std::wstring(1, character)).value_or("");
  if (is_modifier(key.wVirtualKeyCode)) return "";
  return std::string{'\0', static_cast<char>(key.wVirtualScanCode & 0xFF)};
}

// Moves the keys of the console's waiting events into *keys; with wait
// set, waits until there is at least one.
bool take_console_keys(HANDLE input, std::deque<uint8_t>* keys, bool wait) {
  while (keys->empty()) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting)) return false;
    if (waiting == 0 && !wait) return true;
    INPUT_RECORD events[16];
    DWORD count = 0;
    if (!ReadConsoleInputW(input, events, 16, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
      if (events[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
      std::string bytes = key_bytes(key);
      for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat) {
        keys->insert(keys->end(), bytes.begin(), bytes.end());
      }
    }
  }
  return true;
}

// One byte of a handle that is no console, at a time, as the keys are
// typed: nothing is read ahead of the program.
std::optional<uint8_t> read_byte(HANDLE input, bool* at_end) {
  char byte = 0;
  DWORD got = 0;
  if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0) {
    *at_end = true;
    return std::nullopt;
  }
  return static_cast<uint8_t>(byte);
}

}  // namespace

HostKeyboard::HostKeyboard(HANDLE input) : input_(input) {
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) {
    at_end_ = true;
    return;
  }
  DWORD mode = 0;
  interactive_ = GetConsoleMode(input_, &mode) != 0;
  if (!interactive_) return;
  remember_console_mode(input_, mode, true);
  DWORD raw = (mode | ENABLE_PROCESSED_INPUT) & ~DWORD{ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                       ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT};
  raw_ = SetConsoleMode(input_, raw) != 0;
  if (!raw_) forget_console();
}

void HostKeyboard::put_back_settings() { forget_console(); }

bool HostKeyboard::key_waiting() {
  if (!interactive_ || at_end_) return false;
  if (!take_console_keys(input_, &keys_, false)) return false;
  return !keys_.empty();
}

std::optional<uint8_t> HostKeyboard::read_key(const std::function<void()>&) {
  if (at_end_) return std::nullopt;
  if (!interactive_) return read_byte(input_, &at_end_);
  if (!take_console_keys(input_, &keys_, true) || keys_.empty()) {
    at_end_ = true;
    return std::nullopt;
  }
  uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace prtupg
