/*
 * Runs take_dosbox_option over a table of command lines and checks its three results together: the
 * arguments left behind, the file found and the error text.
 */
#include "commands/dosbox_option.h"

#include <gtest/gtest.h>

namespace prtupg {
namespace {

TEST(DosboxOption, IsTakenOutOfTheCommandLineWhereverItStands) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
    std::optional<std::string> file;
    std::string error;
  };
  // The last two rows show that a faulty option is still removed from the arguments, and that a
  // second --dosbox leaves the first file, "a", in place while setting the error.
  const Case cases[] = {
      {{"prtupg", "C:", "A:"}, {"prtupg", "C:", "A:"}, std::nullopt, ""},
      {{"prtupg", "--dosbox", "box.conf", "C:", "A:"}, {"prtupg", "C:", "A:"}, "box.conf", ""},
      {{"prtupg", "--preview", "--dosbox=b.conf", "C:", "A:"},
       {"prtupg", "--preview", "C:", "A:"},
       "b.conf",
       ""},
      {{"prtupg", "C:", "A:", "--dosbox", "b"}, {"prtupg", "C:", "A:"}, "b", ""},
      {{"prtupg", "--", "--dosbox", "b"}, {"prtupg", "--", "--dosbox", "b"}, std::nullopt, ""},
      {{"prtupg", "C:", "--dosbox"},
       {"prtupg", "C:"},
       std::nullopt,
       "--dosbox needs a DOSBox configuration file, as in --dosbox dosbox.conf"},
      {{"prtupg", "--dosbox=a", "--dosbox", "b"},
       {"prtupg"},
       "a",
       "--dosbox is given twice; give one configuration"},
  };
  for (const Case& c : cases) {
    // A copy, because the call edits its argument and the table is const.
    std::vector<std::string> args = c.args;
    DosboxOption option = take_dosbox_option(args);
    EXPECT_EQ(args, c.rest) << c.args.size();
    EXPECT_EQ(option.file, c.file);
    EXPECT_EQ(option.error, c.error);
  }
}

}  // namespace
}  // namespace prtupg
