#include "platform/posix/posix_keyboard.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

TEST(PosixKeyboard, TakesEachByteOfPipedInputAsAKeyAndEndsWithTheInput) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "y \r\x1b", 4), 4);
  close(pipe_fds[1]);
  PosixKeyboard keyboard(pipe_fds[0]);
  // Piped keys never count as typed ahead, so no prompt discards them.
  EXPECT_FALSE(keyboard.key_waiting());
  for (uint8_t expected : {uint8_t{'y'}, uint8_t{' '}, uint8_t{'\r'}, uint8_t{0x1B}}) {
    EXPECT_EQ(keyboard.read_key(), expected);
  }
  EXPECT_EQ(keyboard.read_key(), std::nullopt);
  EXPECT_EQ(keyboard.read_key(), std::nullopt);
  close(pipe_fds[0]);
}

TEST(PosixKeyboard, ClosedInputHasNoKeys) {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  close(fd);
  PosixKeyboard keyboard(fd);
  EXPECT_FALSE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_key(), std::nullopt);
}

TEST(PosixKeyboard, ReadsATerminalRawAndPutsItsSettingsBack) {
  if (!testing::pseudo_terminal_available()) GTEST_SKIP() << "no pseudo-terminal here";
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    PosixKeyboard keyboard(slave);
    termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    EXPECT_FALSE(keyboard.key_waiting());
    // Enter arrives as carriage return, as from the PC's keyboard, without
    // waiting for a line.
    ASSERT_EQ(write(master, "q\r", 2), 2);
    EXPECT_EQ(keyboard.read_key(), uint8_t{'q'});
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key(), uint8_t{'\r'});
    EXPECT_FALSE(keyboard.key_waiting());
  }
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace prtupg
