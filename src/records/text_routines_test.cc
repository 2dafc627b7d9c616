#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/keyword_records.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr NumberMode kD = NumberMode::kDecimal;
constexpr NumberMode kL = NumberMode::kLettersAsDigits;
constexpr NumberMode kH = NumberMode::kHexadecimal;

TEST(DigitValueTest, DigitsByMode) {
  EXPECT_EQ(digit_value('0', kD), 0);
  EXPECT_EQ(digit_value('9', kD), 9);
  EXPECT_EQ(digit_value('A', kD), -1);
  EXPECT_EQ(digit_value('A', kL), 10);
  EXPECT_EQ(digit_value('f', kH), 15);
  EXPECT_EQ(digit_value('G', kL), -1);
  EXPECT_EQ(digit_value('-', kL), -1);
  EXPECT_EQ(digit_value('\xb0', kL), -1);  // high bit set
  EXPECT_EQ(digit_value('\xe1', kL), -1);
}

TEST(ParseNumberTest, BasesAndWrapping) {
  struct Case {
    const char* text;
    NumberMode mode;
    uint16_t number;
  };
  const std::vector<Case> cases = {
      {"0", kL, 0},        {"27", kL, 27},       {"0x1b", kL, 27},  {"0X1B", kL, 0},
      {"1A", kL, 20},      {"12ab", kL, 1311},   {"0x1A", kL, 26},  {"-5", kL, 0},
      {"70000", kL, 4464}, {"65535", kL, 65535}, {"12 34", kL, 12}, {"1A", kD, 1},
      {"0xff", kD, 0},     {"ff", kH, 255},      {"0x10", kH, 16},  {"", kL, 0},
      {"  5", kL, 0},      {"0x", kL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(static_cast<int>(c.mode)));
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
      {"", std::nullopt},         {"Epson", "Epson"}, {"  Epson 123  \r\n", "  Epson 123"},
      {"Epson\t\r\n", "Epson\t"}, {"\r\n", ""},       {" ", ""},
      {"a\r\n \r\n", "a"},        {"\ta", "\ta"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    long before = world.run->memory.charged();
    TextSlot copy = copy_trimmed(world.run->memory, text);
    ASSERT_EQ(copy.has_value(), expected.has_value());
    if (!copy) continue;
    EXPECT_EQ(copy->view(), *expected);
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
