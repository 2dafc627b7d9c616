#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace prtupg {
namespace {

TEST(DosNames, UpperCaseAndComparison) {
  EXPECT_EQ(dos_upper("printer.Mfg"), "PRINTER.MFG");
  EXPECT_EQ(dos_upper("\xE9t\xE9"), "\xE9T\xE9");
  EXPECT_TRUE(dos_names_equal("printer.mfg", "PRINTER.MFG"));
  EXPECT_FALSE(dos_names_equal("printer.mfg", "PRINTER.MF"));
  EXPECT_FALSE(dos_names_equal("\xE9", "\xC9"));  // only ASCII letters fold
}

TEST(DosNames, MatchesPattern) {
  struct Case {
    const char* pattern;
    const char* name;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"*.*", "PRINTER.MFG", true},
      {"*.*", "NOEXT", true},
      {"*.*", "..\\EVIL.BAT", true},
      {"*.*", "", true},
      {"*", "NOEXT", true},
      {"*", "PRINTER.MFG", false},
      {"*.MFG", "printer.mfg", true},
      {"*.MFG", "PRINTER.MF", false},
      {"PRINTER.MFG", "printer.MFG", true},
      {"PRINTER.*", "PRINTER", true},
      {"PRINTER.*", "PRINTERS.MFG", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"??.TXT", "A.TXT", true},  // '?' also matches the end of a part
      {"*.T?T", "X.TXT", true},
      {"*.T?T", "X.TT", false},
      {"A*B.C", "AXXB.C", true},
      {"A*B.C", "AXXC.C", false},
      {"*X*.*", "ABXCD.E", true},
      {"*X*.*", "ABCD.X", false},
      {"*.", "NOEXT", true},
      {"*.", "A.B", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_dos_pattern(c.pattern, c.name), c.expected) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace prtupg
