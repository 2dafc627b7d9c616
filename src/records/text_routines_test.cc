#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/keyword_records.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

TEST(DigitValueTest, DigitsByMode) {
  EXPECT_EQ(digit_value('0', 0), 0);
  EXPECT_EQ(digit_value('9', 0), 9);
  EXPECT_EQ(digit_value('A', 0), -1);
  EXPECT_EQ(digit_value('A', 1), 10);
  EXPECT_EQ(digit_value('f', 2), 15);
  EXPECT_EQ(digit_value('G', 1), -1);
  EXPECT_EQ(digit_value('-', 1), -1);
  EXPECT_EQ(digit_value('\xb0', 1), -1);  // high bit set
  EXPECT_EQ(digit_value('\xe1', 1), -1);
}

TEST(ParseNumberTest, BasesAndWrapping) {
  struct Case {
    const char* text;
    int mode;
    uint16_t number;
  };
  const std::vector<Case> cases = {
      {"0", 1, 0},          {"27", 1, 27},        {"0x1b", 1, 27},       {"0X1B", 1, 0},
      {"1A", 1, 20},        {"12ab", 1, 1311},    {"0x1A", 1, 26},       {"-5", 1, 0},
      {"70000", 1, 4464},   {"65535", 1, 65535},  {"12 34", 1, 12},      {"1A", 0, 1},
      {"0xff", 0, 0},       {"ff", 2, 255},       {"0x10", 2, 16},       {"", 1, 0},
      {"  5", 1, 0},        {"0x", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(parse_number(c.text, c.mode), c.number);
  }
}

TEST(SkipBlanksTest, BlanksAndTabsOnly) {
  EXPECT_EQ(skip_blanks(""), 0u);
  EXPECT_EQ(skip_blanks(" \t x"), 3u);
  EXPECT_EQ(skip_blanks(" \t "), 3u);
  EXPECT_EQ(skip_blanks("\r\n"), 0u);
}

TEST(CopyTrimmedTest, TrimsBlanksAndLineEnds) {
  TestWorld world;
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", std::nullopt},          {"Epson", "Epson"},      {"  Epson 123  \r\n", "  Epson 123"},
      {"Epson\t\r\n", "Epson\t"},  {"\r\n", ""},            {" ", ""},
      {"a\r\n \r\n", "a"},         {"\ta", "\ta"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    long before = world.run->memory.charged();
    TextSlot copy = copy_trimmed(world.run->memory, text);
    ASSERT_EQ(copy.has_value(), expected.has_value());
    if (!copy) continue;
    EXPECT_EQ(copy->str(), *expected);
    EXPECT_EQ(world.run->memory.charged(), before + static_cast<long>(expected->size()) + 1);
  }
}

TEST(ExtractQuotedTest, NarrowsToTheQuotedText) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"\"Epson\"", "Epson"},
      {"\"EPSON.LST\" trailing", "EPSON.LST"},
      {"lead \"open", "open"},
      {"no quotes", "no quotes"},
      {"\"\"", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(extract_quoted(text), expected) << text;
}

}  // namespace
}  // namespace prtupg
