#include "dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pkxarc {
namespace {

TEST(CheckDosName, Table) {
  struct Case {
    std::string name;
    NameCheck expected;
  };
  const std::vector<Case> cases = {
      {"A", NameCheck::ok},
      {"PRINTER.MFG", NameCheck::ok},
      {"printer.mfg", NameCheck::ok},
      {"12345678.123", NameCheck::ok},
      {"!#$%&'()", NameCheck::ok},
      {"-@^_`{}~.A~", NameCheck::ok},
      {"\x80\xFF.\xE9", NameCheck::ok},
      {"NOEXT", NameCheck::ok},
      {"", NameCheck::invalid},
      {".", NameCheck::invalid},
      {"..", NameCheck::invalid},
      {".PROFILE", NameCheck::invalid},
      {"123456789", NameCheck::invalid},
      {"A.1234", NameCheck::invalid},
      {"A.", NameCheck::invalid},
      {"A.B.C", NameCheck::invalid},
      {"A B.TXT", NameCheck::invalid},
      {"A*.TXT", NameCheck::invalid},
      {"A?.TXT", NameCheck::invalid},
      {"A+B.TXT", NameCheck::invalid},
      {"A\"B", NameCheck::invalid},
      {"A,B", NameCheck::invalid},
      {"A;B", NameCheck::invalid},
      {"A<B>", NameCheck::invalid},
      {"TAB\t.TXT", NameCheck::invalid},
      {"DEL\x7F", NameCheck::invalid},
      {"A/B", NameCheck::has_path},
      {"..\\EVIL.BAT", NameCheck::has_path},
      {"C:FOO.SYS", NameCheck::has_path},
      {"/ETC", NameCheck::has_path},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_dos_name(c.name), c.expected) << '"' << c.name << '"';
  }
}

TEST(DosNames, UpperCaseAndComparison) {
  EXPECT_EQ(to_upper_ascii("printer.Mfg"), "PRINTER.MFG");
  EXPECT_EQ(to_upper_ascii("\xE9t\xE9"), "\xE9T\xE9");
  EXPECT_TRUE(equal_ignoring_case("printer.mfg", "PRINTER.MFG"));
  EXPECT_FALSE(equal_ignoring_case("printer.mfg", "PRINTER.MF"));
  EXPECT_FALSE(equal_ignoring_case("\xE9", "\xC9"));  // only ASCII letters fold
}

TEST(MatchesPattern, Table) {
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
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.expected) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace pkxarc
