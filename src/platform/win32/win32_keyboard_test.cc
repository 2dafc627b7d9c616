#include "platform/win32/win32_keyboard.h"

#include <gtest/gtest.h>

#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::TestConsole;

TEST(Win32Keyboard, TakesEachByteOfPipedInputAsAKeyAndEndsWithTheInput) {
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "y \r\xe1", 4, &written, nullptr));
  CloseHandle(writer);
  {
    Win32Keyboard keyboard(reader);
    EXPECT_FALSE(keyboard.key_waiting());            // never typed ahead
    for (int expected : {0x79, 0x20, 0x0D, 0xE1}) {  // y, blank, CR, sharp s
      EXPECT_EQ(keyboard.read_key(), static_cast<uint8_t>(expected));
    }
    EXPECT_EQ(keyboard.read_key(), std::nullopt);
    EXPECT_EQ(keyboard.read_key(), std::nullopt);
  }
  CloseHandle(reader);
  Win32Keyboard closed(nullptr);
  EXPECT_EQ(closed.read_key(), std::nullopt);
}

INPUT_RECORD key_event(wchar_t character, WORD virtual_key, WORD scan, bool down = true,
                       WORD repeat = 1) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.wVirtualScanCode = scan;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  return record;
}

TEST(Win32Keyboard, ReadsAConsoleKeyByKeyAndPutsItsModeBack) {
  TestConsole console;
  if (!console.available()) GTEST_SKIP() << "the process has no console";
  DWORD before = 0;
  ASSERT_TRUE(GetConsoleMode(console.input(), &before));
  ASSERT_TRUE(FlushConsoleInputBuffer(console.input()));
  {
    Win32Keyboard keyboard(console.input());
    DWORD raw = 0;
    ASSERT_TRUE(GetConsoleMode(console.input(), &raw));
    EXPECT_EQ(raw & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    EXPECT_NE(raw & ENABLE_PROCESSED_INPUT, 0u);
    EXPECT_FALSE(keyboard.key_waiting());
    const INPUT_RECORD events[] = {
        key_event(0, VK_SHIFT, 0x2A),         // Shift alone: nothing
        key_event(L'Y', 'Y', 0x15),           // a character
        key_event(L'Y', 'Y', 0x15, false),    // its release: nothing
        key_event(L'\r', VK_RETURN, 0x1C),    // Enter: carriage return
        key_event(0, VK_UP, 0x48),            // an arrow: 0 and the scan code
        key_event(L'\u00DF', 0, 0),           // sharp s: its code page 437 byte
        key_event(L'x', 'X', 0x2D, true, 2),  // repeated
    };
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(console.input(), events, 7, &written));
    EXPECT_TRUE(keyboard.key_waiting());
    for (int expected : {0x59, 0x0D, 0x00, 0x48, 0xE1, 0x78, 0x78}) {  // Y CR 0 scan sharp-s x x
      EXPECT_EQ(keyboard.read_key(), static_cast<uint8_t>(expected));
    }
    EXPECT_FALSE(keyboard.key_waiting());
  }
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(console.input(), &after));
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace prtupg
