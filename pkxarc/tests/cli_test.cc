#include "cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pkxarc {
namespace {

TEST(ParseArguments, Table) {
  struct Case {
    std::vector<const char*> args;  // without argv[0]
    bool ok;
    Mode mode;
    std::string archive;
    std::vector<std::string> patterns;
  };
  const std::vector<Case> cases = {
      {{"-r", "C:\\TMP\\A.ARC", "*.*"}, true, Mode::extract, "C:\\TMP\\A.ARC", {"*.*"}},
      {{"-R", "/tmp/a.arc"}, true, Mode::extract, "/tmp/a.arc", {"*.*"}},
      {{"a.arc"}, true, Mode::extract, "a.arc", {"*.*"}},
      {{"-r", "a.arc", "*.MFG", "*.INF"}, true, Mode::extract, "a.arc", {"*.MFG", "*.INF"}},
      {{"a.arc", "-r", "*.MFG"}, true, Mode::extract, "a.arc", {"*.MFG"}},
      {{"--", "-r"}, true, Mode::extract, "-r", {"*.*"}},
      {{"-l", "a.arc"}, true, Mode::list, "a.arc", {"*.*"}},
      {{"a.arc", "-L", "*.FFF"}, true, Mode::list, "a.arc", {"*.FFF"}},
      {{"-t", "a.arc"}, true, Mode::test, "a.arc", {"*.*"}},
      {{"-r", "-t", "-t", "a.arc"}, true, Mode::test, "a.arc", {"*.*"}},
      {{"-h"}, true, Mode::help, "", {}},
      {{"--help"}, true, Mode::help, "", {}},
      {{"-x", "--help"}, true, Mode::help, "", {}},
      {{"--version"}, true, Mode::version, "", {}},
      {{"--", "--help"}, true, Mode::extract, "--help", {"*.*"}},
      {{}, false, Mode::extract, "", {}},
      {{"-r"}, false, Mode::extract, "", {}},
      {{"-x", "a.arc"}, false, Mode::extract, "", {}},
      {{"--verbose", "a.arc"}, false, Mode::extract, "", {}},
      {{"-rr", "a.arc"}, false, Mode::extract, "", {}},
      {{"-l", "-t", "a.arc"}, false, Mode::extract, "", {}},
      {{"", "*.*"}, false, Mode::extract, "", {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"pkxarc"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    const bool ok = parse_arguments(static_cast<int>(argv.size()), argv.data(), options, error);
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args.front()));
    ASSERT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(options.mode, c.mode);
      EXPECT_EQ(options.archive, c.archive);
      EXPECT_EQ(options.patterns, c.patterns);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace pkxarc
