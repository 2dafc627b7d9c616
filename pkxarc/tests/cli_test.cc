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
    std::string archive;
    std::vector<std::string> patterns;
  };
  const std::vector<Case> cases = {
      {{"-r", "C:\\TMP\\A.ARC", "*.*"}, true, "C:\\TMP\\A.ARC", {"*.*"}},
      {{"-R", "/tmp/a.arc"}, true, "/tmp/a.arc", {"*.*"}},
      {{"a.arc"}, true, "a.arc", {"*.*"}},
      {{"-r", "a.arc", "*.MFG", "*.INF"}, true, "a.arc", {"*.MFG", "*.INF"}},
      {{"a.arc", "-r", "*.MFG"}, true, "a.arc", {"*.MFG"}},
      {{"--", "-r"}, true, "-r", {"*.*"}},
      {{}, false, "", {}},
      {{"-r"}, false, "", {}},
      {{"-x", "a.arc"}, false, "", {}},
      {{"-rr", "a.arc"}, false, "", {}},
      {{"", "*.*"}, false, "", {}},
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
      EXPECT_EQ(options.archive, c.archive);
      EXPECT_EQ(options.patterns, c.patterns);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace pkxarc
