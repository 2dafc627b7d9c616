/*
 * Checks that a shortened list of names accounts for each name and breaks off only where one more
 * would need another row, and that failures are tallied by code. The row limit is worked out with
 * rows_of_report rather than spelled out.
 */
#include "run/summary_lines.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace prtupg {
namespace {

// Counting from 10000 keeps each name used here twelve characters long, DRV10000.DRV to
// DRV10299.DRV.
std::vector<std::string> names(size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) out.push_back("DRV" + std::to_string(10000 + i) + ".DRV");
  return out;
}

// The names on a line, and the count of those left out.
std::pair<size_t, size_t> shown_and_left(const std::string& line) {
  std::smatch more;
  size_t left =
      std::regex_search(line, more, std::regex(" and (\\d+) more")) ? std::stoul(more[1]) : 0;
  static const std::regex name("DRV\\d+\\.DRV");
  auto begin = std::sregex_iterator(line.begin(), line.end(), name);
  return {static_cast<size_t>(std::distance(begin, std::sregex_iterator())), left};
}

// Every name is on the line or counted; the names stop where one more would
// take the line onto another row.
TEST(SummaryLines, NamesFillTheRowsOfTheHeadAndTheFirstNameAndTheRestAreCounted) {
  // Prefix 8, head 20 and a name of 12 end at column 40, within one row; a head of 75 passes
  // column 80 before the first name, so more rows are allowed.
  for (size_t head_size : {20u, 75u}) {
    for (size_t count : {1u, 4u, 5u, 12u, 300u}) {
      for (std::string tail : {"", "; a tail of some length"}) {
        std::string head(head_size, 'h');
        std::string line = fitted_line(head, names(count), " ", tail);
        auto [shown, left] = shown_and_left(line);
        EXPECT_EQ(shown + left, count) << line;
        EXPECT_GE(shown, 1u) << line;
        EXPECT_TRUE(line.ends_with(tail)) << line;
        auto more = [](size_t n) { return n == 0 ? "" : " and " + std::to_string(n) + " more"; };
        std::vector<std::string> all = names(count);
        size_t rows = rows_of_report(head + all[0] + more(count - 1) + tail);
        EXPECT_LE(rows_of_report(line), rows) << line;
        if (left > 0) {
          std::string longer = head;
          // One name more than the line shows, with the count lowered by one; at 0 the note
          // vanishes, which may be what lets a last name fit.
          for (size_t i = 0; i <= shown; ++i) longer += (i == 0 ? "" : " ") + all[i];
          EXPECT_GT(rows_of_report(longer + more(left - 1) + tail), rows) << line;
        }
      }
    }
  }
  EXPECT_EQ(fitted_line("none: ", {}, " ", "."), "none: .");
}

TEST(SummaryLines, CountsByCodeMostFirst) {
  std::vector<std::pair<std::string, StatusCode>> failed = {{"A", -122}, {"B", -116}, {"C", -116},
                                                            {"D", -107}, {"E", -122}, {"F", -116}};
  EXPECT_EQ(counts_by_code(failed),
            (std::vector<std::string>{"3 with -116", "2 with -122", "1 with -107"}));
}

}  // namespace
}  // namespace prtupg
