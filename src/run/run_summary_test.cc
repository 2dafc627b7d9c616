#include "run/run_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prtupg {
namespace {

// DOS names may hold characters a shell gives a meaning ($ ' ( ) ` { } ~ ! # & ^ %);
// the summary's command must hand them to mv as they are.
TEST(RunSummary, ShellQuotesWhatTheShellWouldTakeApart) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"DIABLO", "DIABLO"},
      {"/home/u/q/C/QUILLDIR", "/home/u/q/C/QUILLDIR"},
      {"C:", "C:"},
      {"A$B", "'A$B'"},
      {"IT'S", "'IT'\\''S'"},
      {"(X)", "'(X)'"},
      {"/home/u/my drives/C", "'/home/u/my drives/C'"},
      {"~!#&^%`{}", "'~!#&^%`{}'"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_quoted(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace prtupg
