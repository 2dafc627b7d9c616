#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "commands/commands.h"
#include "support/fake_platform.h"
#include "support/fault_platform.h"

namespace prtupg {
namespace {

const std::map<std::string, std::string> kBefore = {
    {"A.OLD", "original A"}, {"A.DRV", "converted A"}, {"B.OLD", "original B"}};

std::map<std::string, std::string> files_of(const FakePlatform& fake) {
  std::map<std::string, std::string> files;
  for (const std::string& name : fake.list_files("C:\\QUILLDIR")) {
    files[name] = *fake.file("C:\\QUILLDIR\\" + name);
  }
  return files;
}

// The three renames (A.DRV -> A.NEW, A.OLD -> A.DRV, B.OLD -> B.DRV) with
// the nth failing, once or from then on: a failure once takes back every
// rename done before it, and when the renames back fail too, no file is
// lost and the restore says how far it got.
TEST(RestoreCommandTest, ARenameThatFailsTakesBackTheRenamesBeforeIt) {
  Command command;
  command.kind = CommandKind::kRestore;
  command.drive = 'C';
  command.yes = true;
  for (bool persistent : {false, true}) {
    for (long nth = 1; nth <= 3; ++nth) {
      SCOPED_TRACE(testing::Message() << "rename " << nth << (persistent ? " on" : " once"));
      FakePlatform fake;
      fake.add_drive('C');
      for (const auto& [name, data] : kBefore) fake.put_file("C:\\QUILLDIR\\" + name, data);
      FaultPlatform platform(fake);
      platform.fail(FaultKind::kRename, nth, persistent);

      EXPECT_EQ(run_restore(platform, command), 1);
      std::map<std::string, std::string> after = files_of(fake);
      if (!persistent || nth == 1) {
        EXPECT_EQ(after, kBefore);
        EXPECT_NE(fake.plain_output.find("Nothing was changed."), std::string::npos);
      } else {
        std::multiset<std::string> contents;
        for (const auto& [name, data] : after) contents.insert(data);
        EXPECT_EQ(contents,
                  (std::multiset<std::string>{"original A", "converted A", "original B"}));
        EXPECT_NE(fake.plain_output.find(std::to_string(nth - 1) + " of 3 renames were done."),
                  std::string::npos);
        EXPECT_NE(fake.reports.back().find("could not be renamed back"), std::string::npos);
      }
    }
  }
}

// The answer comes after the list: when the folder changed meanwhile, the
// restore does nothing rather than act on a list the user did not see.
TEST(RestoreCommandTest, AFolderThatChangedWhileTheQuestionWaitedIsLeftAsItIs) {
  Command command;
  command.kind = CommandKind::kRestore;
  command.drive = 'C';
  FakePlatform fake;
  fake.add_drive('C');
  fake.put_file("C:\\QUILLDIR\\A.OLD", "original A");
  fake.type("y");
  fake.on_key_wait = [](FakePlatform& p) { p.put_file("C:\\QUILLDIR\\A.DRV", "new"); };
  EXPECT_EQ(run_restore(fake, command), 1);
  EXPECT_EQ(fake.file("C:\\QUILLDIR\\A.OLD"), "original A");
  EXPECT_EQ(fake.file("C:\\QUILLDIR\\A.DRV"), "new");
  EXPECT_NE(fake.reports.back().find("changed while the question waited"), std::string::npos);
}

}  // namespace
}  // namespace prtupg
