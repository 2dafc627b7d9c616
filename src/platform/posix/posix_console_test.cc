/*
 * Checks PosixConsole by the bytes it writes. In terminal mode it draws on the slave side of a
 * pseudo-terminal; render() reads those bytes from the master side and feeds them to a
 * ScreenModel, whose cells, cursor and faults the tests compare. In transcript mode it writes into
 * a pipe and the text itself is compared. A terminal test must call open_terminal() before it uses
 * console_, and it draws before render(), which flushes.
 */
#include "platform/posix/posix_console.h"
#include "support/transcript_cases.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

// A terminal as the console's output drives it: cursor addressing, SGR 0 and
// UTF-8 text. Anything else, and a character that would wrap (and so could
// scroll), is recorded as a fault.
class ScreenModel {
 public:
  // Cells start as "." and not as a space, so that a test can tell a cell never written from one
  // that was blanked.
  ScreenModel(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns), ".") {}

  // Nothing is carried over from one call to the next but the screen's state, so the bytes must
  // hold whole sequences and whole characters; render() gathers all output before it calls this.
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        i = sequence(bytes, i);
        continue;
      }
      auto lead = static_cast<unsigned char>(bytes[i]);
      // Line ends are faults too: the console is to move by cursor addressing alone, and a "\n" on
      // the bottom row would scroll.
      if (lead < 0x20) {
        faults.push_back("control byte " + std::to_string(lead));
        ++i;
        continue;
      }
      // The lead byte gives the length in UTF-8, so that one cell holds one whole glyph: "═"
      // begins with 0xE2 and takes three bytes.
      size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      put(bytes.substr(i, length));
      i += length;
    }
  }

  std::string cell(int column, int row) const {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }
  // The cells of a row from a column on, for `count` cells.
  std::string text(int column, int row, int count) const {
    std::string result;
    for (int c = column; c < column + count; ++c) result += cell(c, row);
    return result;
  }
  std::string row(int row) const { return text(0, row, columns_); }

  int cursor_column = 0;
  int cursor_row = 0;
  std::vector<std::string> faults;

 private:
  // Takes the escape at i and returns the index after what it consumed, which is beyond i even on
  // a fault, so feed() always moves on. "\x1b[4;7H" has the parameters "4;7" and sets row 3,
  // column 6.
  size_t sequence(const std::string& bytes, size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      faults.push_back("escape without CSI");
      return i + 1;
    }
    size_t end = i + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
      ++end;
    }
    if (end >= bytes.size()) {
      faults.push_back("unterminated sequence");
      return end;
    }
    std::string parameters = bytes.substr(i + 2, end - i - 2);
    char final = bytes[end];
    if (final == 'H') {
      size_t semicolon = parameters.find(';');
      cursor_row = std::stoi(parameters.substr(0, semicolon)) - 1;
      cursor_column = std::stoi(parameters.substr(semicolon + 1)) - 1;
      if (cursor_row < 0 || cursor_row >= rows_ || cursor_column < 0 || cursor_column >= columns_) {
        faults.push_back("cursor outside the screen");
      }
      // Addressing the cursor ends the wait to wrap, so a glyph may follow again after a row was
      // filled to its end.
      pending_wrap_ = false;
    } else if (final == 'm' && (parameters.empty() || parameters == "0")) {
    } else {
      faults.push_back("sequence " + bytes.substr(i + 1, end - i));
    }
    return end + 1;
  }

  void put(const std::string& glyph) {
    if (pending_wrap_) {
      faults.push_back("character after the last column");
      return;
    }
    cells_[static_cast<size_t>(cursor_row * columns_ + cursor_column)] = glyph;
    // As on a real terminal, the cursor stays on the last column after a glyph there; only the
    // next glyph would wrap, and put() records that one as a fault and drops it.
    if (cursor_column + 1 == columns_) {
      pending_wrap_ = true;
    } else {
      ++cursor_column;
    }
  }

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  bool pending_wrap_ = false;
};

// A console drawing on a pseudo-terminal of the given size, its output read
// back from the master side.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::pseudo_terminal_available()) GTEST_SKIP() << "no pseudo-terminal here";
  }
  void open_terminal(int rows, int columns) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    termios settings;
    ASSERT_EQ(tcgetattr(slave_, &settings), 0);
    // Without output processing the terminal driver passes the bytes on as the console wrote them,
    // with no "\r" added before "\n".
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
    // The size must be set before the console is made, whose constructor asks for it.
    resize(rows, columns);
    // With a master that does not block, render() sees a lack of output as a failed read and can
    // stop waiting.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    console_ = std::make_unique<PosixConsole>(slave_, PosixConsole::Mode::kTerminal);
  }
  void resize(int rows, int columns) {
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  }
  void TearDown() override {
    console_.reset();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    // Lets TearDown() run twice: the redraw test calls it after each size, and the framework calls
    // it once more at the end.
    slave_ = master_ = -1;
  }

  // Flushes the console and feeds what it wrote to the model.
  void render(ScreenModel* screen) {
    console_->flush();
    std::string output;
    char buffer[4096];
    // The pty hands the bytes over asynchronously; wait until none come.
    for (int idle = 0; idle < 20;) {
      ssize_t count = read(master_, buffer, sizeof buffer);
      if (count > 0) {
        output.append(buffer, static_cast<size_t>(count));
        // Any output starts the count again, so the loop ends after 20 empty reads in a row, about
        // 20 ms of silence.
        idle = 0;
      } else {
        ++idle;
        usleep(1000);
      }
    }
    screen->feed(output);
  }

  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<PosixConsole> console_;
};

TEST_F(TerminalConsoleTest, DrawsFrameAndTextAtTheirCells) {
  open_terminal(25, 80);
  ScreenModel screen(25, 80);
  // The arguments are top, left, bottom and right, inclusive. 50 and 80 lie past the screen, so
  // this blanks all of it and tests the clipping as well.
  console_->blank(0, 0, 50, 80);
  console_->set_cursor(4, 2);
  console_->put_char_repeat(0xC9, 1);
  console_->set_cursor(5, 2);
  // 64 characters from column 5 on fill columns 5 to 68, which leaves 69 for the corner.
  console_->put_char_repeat(0xCD, 64);
  console_->set_cursor(69, 2);
  console_->put_char_repeat(0xBB, 1);
  console_->set_cursor(4, 3);
  console_->put_char_repeat(0xBA, 1);
  console_->set_cursor(6, 3);
  console_->print("Hello");
  console_->note(" (for the transcript only)");
  console_->set_cursor(4, 17);
  console_->put_char_repeat(0xC8, 1);
  console_->set_cursor(69, 17);
  console_->put_char_repeat(0xBC, 1);
  render(&screen);

  EXPECT_EQ(screen.text(4, 2, 3), "╔══");
  EXPECT_EQ(screen.text(67, 2, 3), "══╗");
  // The spaces after "Hello" show that the note was not drawn on the terminal.
  EXPECT_EQ(screen.text(0, 3, 14), "    ║ Hello   ");
  EXPECT_EQ(screen.cell(4, 17), "╚");
  EXPECT_EQ(screen.cell(69, 17), "╝");
  EXPECT_EQ(screen.row(24), std::string(80, ' '));
  // The cursor stands behind the text; the repeated characters left it.
  EXPECT_EQ(screen.cursor_column, 69);
  EXPECT_EQ(screen.cursor_row, 17);
  console_->set_cursor(11, 3);
  render(&screen);
  EXPECT_EQ(screen.cursor_column, 11);
  EXPECT_EQ(screen.cursor_row, 3);
  EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
}

TEST_F(TerminalConsoleTest, PrintsLineEndsWrapsAndShowsControlBytesAsGlyphs) {
  open_terminal(25, 80);
  ScreenModel screen(25, 80);
  console_->set_cursor(5, 1);
  // "\n" goes to the start of row 2 and "\r" back to its start without erasing, so "E" replaces
  // the "c" of "cd".
  console_->print("ab\ncd\rE");
  console_->set_cursor(0, 4);
  // Ten bytes must fill ten cells: the escape shows as an arrow and "[2J" as plain text, so the
  // screen is not cleared.
  console_->print("\x01\x1b[2J\x07\x08\x7f\xff!");
  console_->set_cursor(78, 6);
  // "x" and "y" take columns 78 and 79; "z" goes on at the start of row 7 and leaves the cursor at
  // column 1.
  console_->print("xyz");
  render(&screen);

  EXPECT_EQ(screen.text(5, 1, 2), "ab");
  EXPECT_EQ(screen.text(0, 2, 2), "Ed");
  EXPECT_EQ(screen.text(0, 4, 9), "☺←[2J•◘⌂\u00A0");
  EXPECT_EQ(screen.cell(9, 4), "!");
  EXPECT_EQ(screen.text(78, 6, 2), "xy");
  EXPECT_EQ(screen.cell(0, 7), "z");
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, 7);
  EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
}

TEST_F(TerminalConsoleTest, ClipsToASmallerWindowWithoutScrolling) {
  open_terminal(10, 40);
  ScreenModel screen(10, 40);
  EXPECT_EQ(console_->last_row(), 9);
  console_->blank(0, 0, 50, 80);
  console_->set_cursor(30, 2);
  // Only 10 of the 16 characters fit between column 30 and the window's edge; the blank row 3
  // shows that the rest did not wrap.
  console_->print("0123456789ABCDEF");
  console_->set_cursor(0, 9);
  console_->put_char_repeat(0xCD, 80);
  console_->set_cursor(0, 12);
  console_->print("below the window");
  console_->set_cursor(0, 9);
  console_->print(std::string(100, 'w'));
  render(&screen);

  EXPECT_EQ(screen.text(30, 2, 10), "0123456789");
  EXPECT_EQ(screen.row(3), std::string(40, ' '));
  // The window's bottom right cell is written here, where one more character would scroll a real
  // terminal; the empty fault list shows that none followed.
  EXPECT_EQ(screen.row(9), std::string(40, 'w'));
  EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
  // The cursor, beyond the window, is shown at its nearest cell.
  EXPECT_EQ(screen.cursor_row, 9);
}

TEST_F(TerminalConsoleTest, FollowsAChangeOfWindowSize) {
  open_terminal(25, 80);
  EXPECT_EQ(console_->last_row(), 24);
  resize(50, 100);
  // A terminal opened with O_NOCTTY sends this process no SIGWINCH, so last_row() has to find the
  // new size without the signal.
  EXPECT_EQ(console_->last_row(), 49);
  ScreenModel screen(50, 100);
  console_->blank(0, 0, 50, 80);
  console_->set_cursor(0, 45);
  console_->print("low");
  render(&screen);
  EXPECT_EQ(screen.text(0, 45, 3), "low");
  // Column 80 and beyond are not the program's screen.
  EXPECT_EQ(screen.cell(80, 0), ".");
  EXPECT_EQ(screen.cell(79, 49), " ");
  EXPECT_TRUE(screen.faults.empty()) << screen.faults.front();
}

TEST_F(TerminalConsoleTest, RedrawsEveryCellAfterOthersWroteOnTheTerminal) {
  // The first size shows all 80 columns, the second cuts the program's screen on the right and at
  // the bottom.
  for (auto [rows, columns] : {std::pair{25, 80}, std::pair{10, 40}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    open_terminal(rows, columns);
    ScreenModel drawn(rows, columns);
    console_->blank(0, 0, 50, 80);
    console_->set_cursor(4, 2);
    console_->put_char_repeat(0xCD, 70);
    console_->set_cursor(6, 7);
    console_->print("Updating driver: CAF\x82.DRV");
    // Erases the "tin" of "Updating" (columns 10 to 12), so the redraw has to repeat blanks made
    // over text, not only the text.
    console_->blank(7, 10, 7, 12);
    console_->set_cursor(0, 9);
    console_->print(std::string(80, 'w'));
    console_->set_cursor(21, 8);
    render(&drawn);

    // A terminal the shell wrote over: the model starts from unknown cells.
    ScreenModel redrawn(rows, columns);
    // The new model begins with "." in every cell, so a cell that redraw() passes over shows up as
    // a difference between the rows.
    console_->redraw();
    render(&redrawn);
    for (int row = 0; row < rows; ++row) EXPECT_EQ(redrawn.row(row), drawn.row(row)) << row;
    EXPECT_EQ(redrawn.cursor_column, drawn.cursor_column);
    EXPECT_EQ(redrawn.cursor_row, drawn.cursor_row);
    EXPECT_TRUE(redrawn.faults.empty()) << redrawn.faults.front();
    TearDown();
  }
}

TEST_F(TerminalConsoleTest, BlanksInTheDefaultColours) {
  open_terminal(25, 80);
  console_->blank(3, 6, 4, 9);
  console_->flush();
  // The bytes need a moment to reach the master, where a read that comes too early fails instead
  // of waiting.
  usleep(20000);
  char buffer[256];
  ssize_t count = read(master_, buffer, sizeof buffer);
  ASSERT_GT(count, 0);
  // Blanking leaves the cursor where it was: at the top left.
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)),
            "\x1b[0m\x1b[4;7H    \x1b[5;7H    \x1b[1;1H");
}

// Runs operations on a console writing a transcript into a pipe, and returns
// the transcript.
template <typename Operations>
std::string transcript_of(Operations operations) {
  int pipe_fds[2];
  // EXPECT and not ASSERT, which returns without a value and so cannot stand in a function that
  // returns a string.
  EXPECT_EQ(pipe(pipe_fds), 0);
  {
    PosixConsole console(pipe_fds[1], PosixConsole::Mode::kTranscript);
    // Nothing reads the pipe until the operations are over, so a transcript must fit into the
    // pipe's buffer or the write would block.
    operations(console);
    console.finish();
  }
  // The loop below ends at end of file, which comes only once the write end is closed.
  close(pipe_fds[1]);
  std::string output;
  char buffer[4096];
  ssize_t count;
  while ((count = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<size_t>(count));
  }
  close(pipe_fds[0]);
  return output;
}

TEST(TranscriptConsole, PutsEachRowsTextOnALineOfItsOwn) {
  for (const auto& c : testing::transcript_cases<PosixConsole>()) {
    EXPECT_EQ(transcript_of(c.operations), c.transcript) << c.name;
  }
}

// A console writing a transcript into a pipe, and what it wrote so far.
class TranscriptPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(pipe_fds_), 0);
    // Lets take() return an empty string when nothing was written, instead of blocking the test.
    fcntl(pipe_fds_[0], F_SETFL, O_NONBLOCK);
    console_ = std::make_unique<PosixConsole>(pipe_fds_[1], PosixConsole::Mode::kTranscript);
  }
  void TearDown() override {
    console_.reset();
    close(pipe_fds_[0]);
    close(pipe_fds_[1]);
  }
  std::string take() {
    char buffer[256];
    ssize_t count = read(pipe_fds_[0], buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
  }

  int pipe_fds_[2] = {-1, -1};
  std::unique_ptr<PosixConsole> console_;
};

TEST_F(TranscriptPipeTest, WritesOutWhatIsPendingOnACallAfterAWhile) {
  console_->print("first");
  // Takes "first" out of the pipe; it must have been written by now, as the next take() is to
  // begin with the line end before "second".
  take();
  for (const char* text : {"second", "third"}) {
    // Both texts go to row 1, yet each is expected on a line of its own in the transcript.
    console_->set_cursor(0, 1);
    console_->print(text);
    usleep(100000);
    // A call that adds nothing to the transcript still writes it out.
    console_->set_cursor(10, 1);
    EXPECT_EQ(take(), std::string("\n") + text) << text;
  }
}

TEST_F(TranscriptPipeTest, FlushShowsAPromptBeforeItsLineEnds) {
  EXPECT_EQ(console_->last_row(), 24);
  console_->print("Press a key  ");
  console_->flush();
  // The two trailing spaces are held back, as they may yet end the line. Once "x" follows they
  // come out before it, while those after "x" are dropped by finish().
  EXPECT_EQ(take(), "Press a key");
  console_->print("x  ");
  console_->finish();
  EXPECT_EQ(take(), "  x\n");
}

}  // namespace
}  // namespace prtupg
