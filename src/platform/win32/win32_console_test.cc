/*
 * Checks both modes of the console class against real Windows handles. Transcripts go through a
 * pipe and are compared as bytes, while console tests draw into a test console and read its cells
 * and cursor back. The fixture moves the window to the buffer's top left, so that screen and
 * buffer coordinates agree.
 */
#include "platform/win32/win32_console.h"

#include <gtest/gtest.h>

#include "support/transcript_cases.h"
#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::TestConsole;

// What a transcript console writes for the operations.
template <typename Operations>
std::string transcript_of(Operations operations) {
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  // Writing and reading happen on the same thread, one after the other, so a transcript has to fit
  // the pipe's buffer of 65536 bytes; a fuller pipe would block the write for good.
  EXPECT_TRUE(CreatePipe(&reader, &writer, nullptr, 1 << 16));
  {
    Win32Console console(writer, Win32Console::Mode::kTranscript);
    operations(console);
    console.finish();
  }
  // With the last write handle closed, ReadFile fails once the pipe is empty and the loop ends. If
  // it stayed open, the read would wait forever.
  CloseHandle(writer);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0)
    output.append(buffer, got);
  CloseHandle(reader);
  return output;
}

TEST(Win32TranscriptConsole, PutsEachRowsTextOnALineOfItsOwn) {
  for (const auto& c : testing::transcript_cases<Win32Console>()) {
    EXPECT_EQ(transcript_of(c.operations), c.transcript) << c.name;
  }
}

TEST(Win32TranscriptConsole, CountsTwentyFiveRows) {
  EXPECT_EQ(transcript_of([](Win32Console& c) { EXPECT_EQ(c.last_row(), 24); }), "");
}

class Win32ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console_.available()) GTEST_SKIP() << "the process has no console";
    // Wider than the screen when the console allows it, to show the clipping.
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console_.output(), &info));
    // The buffer is widened first, because a window cannot be larger than its buffer.
    SetConsoleScreenBufferSize(console_.output(), {100, info.dwSize.Y});
    SMALL_RECT window = {0, 0, 99, static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
    SetConsoleWindowInfo(console_.output(), TRUE, &window);
    // Either change may have been refused, so the tests work with the size really reached.
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console_.output(), &info));
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns_ = info.srWindow.Right - info.srWindow.Left + 1;
  }
  TestConsole console_;
  int rows_ = 0;
  int columns_ = 0;
};

TEST_F(Win32ConsoleTest, DrawsFrameAndTextAtTheirCellsAsGlyphs) {
  Win32Console console(console_.output(), Win32Console::Mode::kConsole);
  console.blank(0, 0, console.last_row(), 79);
  console.set_cursor(4, 2);
  console.put_char_repeat(0xC9, 1);
  console.set_cursor(5, 2);
  console.put_char_repeat(0xCD, 3);
  console.set_cursor(6, 3);
  // The text starts at column 6 of row 3. Control bytes 0x01 and 0x1B show as glyphs, so "[2J" is
  // no escape sequence. "\r" returns to column 0 of row 4, where X replaces the N of "Next" and
  // leaves the cursor at column 1.
  console.print("Bytes: \x01\x1b[2J\xe1\nNext\rX");
  console.flush();
  EXPECT_EQ(console_.row(2, 10), L"    ╔═══  ");
  EXPECT_EQ(console_.row(3, 20), L"      Bytes: ☺←[2Jß ");
  EXPECT_EQ(console_.row(4, 6), L"Xext  ");
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_.output(), &info));
  EXPECT_EQ(info.dwCursorPosition.X, 1);
  EXPECT_EQ(info.dwCursorPosition.Y, 4);
  EXPECT_EQ(console.last_row(), rows_ - 1);
}

TEST_F(Win32ConsoleTest, WrapsAfterColumn79AndClipsToTheWindow) {
  Win32Console console(console_.output(), Win32Console::Mode::kConsole);
  console.blank(0, 0, console.last_row(), 99);
  console.set_cursor(80, 0);
  // Position 80 counts as column 0 of row 1, so the three # land on columns 0 to 2 there. The "cd"
  // that wraps from "abcd" then covers two of them, leaving "cd#".
  console.put_char_repeat('#', 3);  // wraps to the next row
  console.set_cursor(78, 0);
  console.print("abcd");
  // Row rows_ is one below the window: nothing is drawn, but the program's cursor stays there
  // until flush() clamps it to the last row.
  console.set_cursor(0, rows_);
  console.print("below the window");
  console.flush();
  if (columns_ > 80) {
    // Column 80 and beyond are not the screen's.
    EXPECT_EQ(console_.row(0, 82), std::wstring(78, L' ') + L"ab  ");
  }
  EXPECT_EQ(console_.row(0, 80), std::wstring(78, L' ') + L"ab");
  EXPECT_EQ(console_.row(1, 3), L"cd#");
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_.output(), &info));
  EXPECT_EQ(info.dwCursorPosition.Y, rows_ - 1);  // as near as the window allows
}

}  // namespace
}  // namespace prtupg
