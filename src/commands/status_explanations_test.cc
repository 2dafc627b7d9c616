#include "commands/status_explanations.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/source_text.h"

namespace prtupg {
namespace {

// The numbers a pattern's first group matches in the text.
std::set<int> numbers_in(const std::string& text, const std::regex& pattern) {
  std::set<int> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    found.insert(std::stoi((*it)[1].str()));
  }
  return found;
}

TEST(StatusExplanationsTest, EveryCodeOfTheProgramAndOfTheManualIsExplained) {
  std::set<int> codes = numbers_in(source_file("src/base/status_codes.h"),
                                   std::regex(R"(StatusCode k\w+ = (-?\d+);)"));
  std::set<int> manual = numbers_in(source_file("man/prtupg.1"), std::regex(R"(\\-(\d+))"));
  ASSERT_GT(codes.size(), 30u);
  for (int code : codes) EXPECT_NE(find_status_explanation(code), nullptr) << code;
  for (int code : manual) EXPECT_NE(find_status_explanation(-code), nullptr) << -code;
  for (const StatusExplanation& entry : status_explanations()) {
    EXPECT_TRUE(codes.count(entry.code)) << entry.code << " is no code of the program";
    EXPECT_FALSE(entry.summary.empty() || entry.meaning.empty() || entry.remedy.empty())
        << entry.code;
  }
  EXPECT_EQ(find_status_explanation(-2), nullptr);
  EXPECT_EQ(find_exit_status_explanation(3), nullptr);
}

TEST(StatusExplanationsTest, EveryExitStatusOfTheManualIsExplained) {
  std::string manual = source_file("man/prtupg.1");
  size_t start = manual.find(".SH EXIT STATUS");
  size_t end = manual.find(".SH", start + 1);
  ASSERT_NE(start, std::string::npos);
  std::string section = manual.substr(start, end - start);
  // The tags of the section's entries: ".TP", then ".B 0" or ".BR 130 ", " 143".
  std::set<int> statuses;
  std::regex tag(R"(\.TP\n\.BR? ([^\n]+)\n)");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), tag);
       it != std::sregex_iterator(); ++it) {
    std::string numbers = (*it)[1].str();
    static const std::regex number(R"(\d+)");
    for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), number);
         n != std::sregex_iterator(); ++n) {
      statuses.insert(std::stoi(n->str()));
    }
  }
  EXPECT_EQ(statuses, (std::set<int>{0, 1, 2, 129, 130, 143, 255}));
  for (int status : statuses) {
    const StatusExplanation* explanation = find_exit_status_explanation(status);
    ASSERT_NE(explanation, nullptr) << status;
    EXPECT_FALSE(explanation->summary.empty() || explanation->meaning.empty()) << status;
  }
}

TEST(StatusExplanationsTest, TheTextHasItsHeadingsWrappedLinesAndTheWayOnAfterAnEndedRun) {
  std::string text = format_explanation(*find_status_explanation(-3), "Status code");
  EXPECT_TRUE(
      text.starts_with("Status code -3: a driver has no table string (TBL)\n"
                       "What it means:\n  The driver's main section"));
  EXPECT_NE(text.find("Usual cause:\n  "), std::string::npos);
  std::string flowed = std::regex_replace(text, std::regex("\n  "), " ");
  EXPECT_NE(flowed.find("stand as NAME.OLD"), std::string::npos);
  EXPECT_NE(flowed.find("prtupg --restore D:"), std::string::npos);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 76u) << line;

  std::string goes_on = format_explanation(*find_status_explanation(-122), "Status code");
  EXPECT_EQ(goes_on.find("The run ends at once"), std::string::npos);
  EXPECT_EQ(format_explanation(*find_status_explanation(0), "Status code").find("Usual cause"),
            std::string::npos);
}

}  // namespace
}  // namespace prtupg
