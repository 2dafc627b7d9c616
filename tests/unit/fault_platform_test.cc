/*
 * Tests the wrapper that sits between a caller and a fake DOS platform, numbering operations by
 * kind and making a chosen one fail. Calls go through the wrapper, while the expected state is set
 * up and read back on the fake directly, so the checks themselves are not counted. A test arms a
 * fault with a kind and a number, performs the operation, then compares both the reported result
 * and the fake's contents.
 */
#include "support/fault_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace prtupg {
namespace {

constexpr const char* kPath = "C:\\DIR\\A.TXT";

// Shares one small world: a two-line file in the current directory of drive C, plus a second drive
// to switch to.
class FaultPlatformTest : public ::testing::Test {
 protected:
  FaultPlatformTest() {
    fake.add_drive('C');
    fake.add_drive('D');
    fake.put_file(kPath, "one\r\ntwo\r\n");
    // Drives are numbered from A as 0, so 2 is C and the later select_drive(3) means D.
    fake.select_drive(2);
    fake.change_directory("C:\\DIR");
  }
  FakePlatform fake;
  // Must stay declared after fake, since members are initialised in declaration order and this one
  // is bound to it.
  FaultPlatform faults{fake};
};

TEST_F(FaultPlatformTest, FailsTheNthOperationOnceOrFromThenOn) {
  for (bool persistent : {false, true}) {
    FakePlatform base;
    base.add_drive('C');
    FaultPlatform platform(base);
    platform.fail(FaultKind::kRemove, 2, persistent);
    std::vector<bool> removed;
    for (const char* name : {"C:\\A", "C:\\B", "C:\\C", "C:\\D"}) {
      base.put_file(name, "x");
      removed.push_back(platform.remove_file(name));
    }
    // With N = 2, a single fault gives true, false, true, true; a persistent one gives true,
    // false, false, false, hence 1 or 3 failures.
    EXPECT_EQ(removed, (std::vector<bool>{true, false, !persistent, !persistent}));
    EXPECT_EQ(platform.count(FaultKind::kRemove), 4);
    EXPECT_EQ(platform.count(FaultKind::kRename), 0);
    EXPECT_EQ(platform.failures(), persistent ? 3 : 1);
    EXPECT_TRUE(base.has_file("C:\\B"));  // a failed operation is not made
    ASSERT_TRUE(platform.first_failure());
    // The position indexes the list of all recorded operations, successes included: here it is 1,
    // after the removal of A.
    const FaultOperation& first = platform.operations()[*platform.first_failure()];
    EXPECT_EQ(first.path, "C:\\B");
    EXPECT_TRUE(first.failed);
  }
}

// Each operation of the platform, failed, gives the interface's failure
// and leaves the fake platform as it was.
TEST_F(FaultPlatformTest, FailedPlatformOperationsChangeNothing) {
  struct Case {
    FaultKind kind;
    std::function<bool(Platform&)> succeeds;
  };
  // Leaves a file behind, so a child run that reached the fake would show up in the directory
  // listing below.
  fake.child = [](FakePlatform& p, const std::vector<ChildArgument>&) {
    p.put_file("C:\\DIR\\CHILD.OUT", "");
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  const std::vector<Case> cases = {
      {FaultKind::kOpen,
       [](Platform& p) {
         return p.open_file(kPath, OpenMode::kWrite, FileMode::kBinary) != nullptr;
       }},
      {FaultKind::kCreate, [](Platform& p) { return p.create_replacement(kPath) != nullptr; }},
      {FaultKind::kRename, [](Platform& p) { return p.rename_file(kPath, "B.TXT"); }},
      {FaultKind::kRemove, [](Platform& p) { return p.remove_file(kPath); }},
      {FaultKind::kFindFiles, [](Platform& p) { return !p.find_files("*.TXT").empty(); }},
      {FaultKind::kChild,
       [](Platform& p) {
         return p.run_silenced("pkxarc", {{"pkxarc.exe"}, {"-r"}, {"A:X.ARC", true}}).kind ==
                ChildOutcome::Kind::kExited;
       }},
      {FaultKind::kDirectory, [](Platform& p) { return p.change_directory("C:\\"); }},
      {FaultKind::kDirectory, [](Platform& p) { return p.select_drive(3); }},
  };
  for (const Case& c : cases) {
    // A new wrapper restarts the numbering for each case, but the fake is shared, so a change that
    // slipped through would also upset later cases.
    FaultPlatform platform(fake);
    platform.fail(c.kind, 1, false);
    EXPECT_FALSE(c.succeeds(platform)) << fault_kind_name(c.kind);
    EXPECT_EQ(fake.list_files("C:\\DIR"), std::vector<std::string>{"A.TXT"})
        << fault_kind_name(c.kind);
    EXPECT_EQ(fake.file(kPath), "one\r\ntwo\r\n") << fault_kind_name(c.kind);
    EXPECT_EQ(fake.current_drive(), 2);
    EXPECT_EQ(fake.current_directory(2), "DIR");
    EXPECT_EQ(platform.failures(), 1) << fault_kind_name(c.kind);
  }
  EXPECT_TRUE(fake.child_runs.empty());
}

TEST_F(FaultPlatformTest, StreamOperationsAreCountedAndFailed) {
  std::unique_ptr<Stream> file = faults.open_file(kPath, OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_TRUE(file);
  faults.fail(FaultKind::kRead, 2, false);
  std::string line;
  EXPECT_TRUE(file->read_line(&line, 80));
  EXPECT_EQ(line, "one\r\n");
  EXPECT_FALSE(file->read_failed());
  // Filled beforehand so that the check below proves a failed read empties the line.
  line = "left over";
  EXPECT_FALSE(file->read_line(&line, 80));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(file->read_failed());
  EXPECT_TRUE(file->read_line(&line, 80));  // a failed read takes nothing
  EXPECT_EQ(line, "two\r\n");

  faults.fail(FaultKind::kWrite, 1, false);
  EXPECT_FALSE(file->write("three\r\n"));
  EXPECT_EQ(fake.file(kPath), "one\r\ntwo\r\n");
  EXPECT_TRUE(file->write("four\r\n"));

  faults.fail(FaultKind::kRewind, 1, false);
  EXPECT_FALSE(file->rewind());
  // Had the rewind taken effect, this would read "one" again. It is also the fourth counted read,
  // although it meets the end of the file rather than a fault.
  EXPECT_FALSE(file->read_line(&line, 80));  // still at the end
  faults.fail(FaultKind::kFlush, 1, false);
  EXPECT_FALSE(file->flush());

  // A failed close closes the file all the same.
  faults.fail(FaultKind::kClose, 1, false);
  EXPECT_FALSE(file->close());
  EXPECT_EQ(fake.open_streams(), 0);
  EXPECT_EQ(fake.file(kPath), "one\r\ntwo\r\nfour\r\n");
  for (FaultKind kind : {FaultKind::kOpen, FaultKind::kRead, FaultKind::kWrite, FaultKind::kRewind,
                         FaultKind::kFlush, FaultKind::kClose}) {
    EXPECT_EQ(faults.count(kind), kind == FaultKind::kRead    ? 4
                                  : kind == FaultKind::kWrite ? 2
                                                              : 1)
        << fault_kind_name(kind);
  }
  for (const FaultOperation& operation : faults.operations()) EXPECT_EQ(operation.path, kPath);
}

TEST_F(FaultPlatformTest, FailedCommitLeavesTheTargetAsItWas) {
  for (bool fail : {true, false}) {
    // Numbers run from the wrapper's creation, so count + 1 picks the next commit, while 0 matches
    // none. The failing pass must come first, because the successful one replaces the contents it
    // compares with.
    faults.fail(FaultKind::kCommit, fail ? faults.count(FaultKind::kCommit) + 1 : 0, false);
    std::unique_ptr<ReplacementFile> file = faults.create_replacement(kPath);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write("new\r\n"));
    EXPECT_EQ(file->commit(), !fail);
    EXPECT_FALSE(file->commit());  // done either way
    EXPECT_EQ(fake.file(kPath), fail ? "one\r\ntwo\r\n" : "new\r\n");
  }
}

}  // namespace
}  // namespace prtupg
