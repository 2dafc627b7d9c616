#include "member_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pkxarc {
namespace {

TEST(CheckMemberName, Table) {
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
    EXPECT_EQ(check_member_name(c.name), c.expected) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace pkxarc
