#include "console/console.h"

#include <array>
#include <string_view>

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace prtupg {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  Console console{platform};
};

TEST_F(ConsoleTest, MainFrameCells) {
  console.clear_screen();
  console.draw_frame(2, 4, 17, 69);
  EXPECT_EQ(platform.cell(4, 2), kFrameTopLeft);
  EXPECT_EQ(platform.cell(69, 2), kFrameTopRight);
  EXPECT_EQ(platform.cell(4, 17), kFrameBottomLeft);
  EXPECT_EQ(platform.cell(69, 17), kFrameBottomRight);
  for (int column = 5; column <= 68; ++column) {
    EXPECT_EQ(platform.cell(column, 2), kFrameHorizontal) << column;
    EXPECT_EQ(platform.cell(column, 17), kFrameHorizontal) << column;
  }
  for (int row = 3; row <= 16; ++row) {
    EXPECT_EQ(platform.cell(4, row), kFrameVertical) << row;
    EXPECT_EQ(platform.cell(69, row), kFrameVertical) << row;
  }
  EXPECT_EQ(platform.cell(3, 2), ' ');
  EXPECT_EQ(platform.cell(70, 17), ' ');
  EXPECT_EQ(console.message_line, 17);
}

TEST_F(ConsoleTest, MessageLineArithmetic) {
  constexpr std::array<std::string_view, 3> list = {"one", "two", "three"};
  console.show_message_list(5, list);
  EXPECT_EQ(platform.screen_text(6, 6, 3), "one");
  EXPECT_EQ(platform.screen_text(6, 7, 3), "two");
  EXPECT_EQ(platform.screen_text(6, 8, 5), "three");
  EXPECT_EQ(console.message_line, 8);

  console.show_message_list(9, MessageList{});
  EXPECT_EQ(console.message_line, 9);

  console.set_cursor(6, 7);
  console.show_line("row eight");
  EXPECT_EQ(platform.screen_text(6, 8, 9), "row eight");
  EXPECT_EQ(platform.cursor_column(), 15);

  console.clear_window();
  EXPECT_EQ(console.message_line, 3);
  console.show_line("row four");
  EXPECT_EQ(platform.screen_text(6, 4, 8), "row four");
}

TEST_F(ConsoleTest, ClearWindowKeepsRowSixteenAndTheFrameColumns) {
  for (int row = 2; row <= 17; ++row) {
    platform.console_set_cursor(0, row);
    platform.console_put_char_repeat('x', 80);
  }
  console.clear_window();
  for (int row = 3; row <= 15; ++row) {
    EXPECT_EQ(platform.screen_text(6, row, 62), std::string(62, ' ')) << row;
    EXPECT_EQ(platform.cell(5, row), 'x') << row;
    EXPECT_EQ(platform.cell(68, row), 'x') << row;
  }
  EXPECT_EQ(platform.screen_row(16), std::string(80, 'x'));
  EXPECT_EQ(platform.screen_row(2), std::string(80, 'x'));
}

TEST_F(ConsoleTest, ClearRowsBlanksTheRectangleOnly) {
  for (int row = 17; row <= 23; ++row) {
    platform.console_set_cursor(0, row);
    platform.console_put_char_repeat('x', 80);
  }
  console.clear_rows(18, 0, 4, 78);
  EXPECT_EQ(platform.screen_row(17), std::string(80, 'x'));
  for (int row = 18; row <= 22; ++row) {
    EXPECT_EQ(platform.screen_text(0, row, 79), std::string(79, ' ')) << row;
    EXPECT_EQ(platform.cell(79, row), 'x') << row;
  }
  EXPECT_EQ(platform.screen_row(23), std::string(80, 'x'));
}

TEST_F(ConsoleTest, ClearScreenBlanksToFiftyRowsOnShortScreens) {
  for (int last_row : {24, 23, 0, 49}) {
    platform.console_set_cursor(0, 50);
    platform.console_put_char_repeat('x', 80);
    platform.console_set_cursor(0, 51);
    platform.console_put_char_repeat('x', 80);
    platform.last_row = last_row;
    console.clear_screen();
    int expected_last = last_row <= 23 ? 50 : last_row;
    EXPECT_EQ(platform.cell(0, expected_last), ' ') << last_row;
    EXPECT_EQ(platform.cell(0, 51), 'x') << last_row;
  }
}

TEST_F(ConsoleTest, PutCharRepeatLeavesTheCursor) {
  console.set_cursor(20, 8);
  console.put_char_repeat('+', 3);
  EXPECT_EQ(platform.screen_text(20, 8, 4), "+++ ");
  EXPECT_EQ(platform.cursor_column(), 20);
  EXPECT_EQ(console.message_line, 8);
}

}  // namespace
}  // namespace prtupg
