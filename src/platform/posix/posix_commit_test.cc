#include "platform/group_commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::read_dos_file;
using testing::read_file;
using testing::write_file;

std::string on_c(std::string_view name) {
  std::string path = "C:\\";
  path += name;
  return path;
}

// Writes and commits the replacement of a file of drive C.
bool replace(Platform& platform, std::string_view name, std::string_view contents) {
  return testing::replace_dos_file(platform, on_c(name), contents);
}

// The names of the temporary files in the folder.
size_t temporaries_in(const std::string& folder) {
  size_t count = 0;
  for (const std::string& name : folder_names(folder)) count += name.starts_with(".prtupg-");
  return count;
}

// The names in the folder but those of temporary files, which a run with
// batches following each other makes ahead.
std::vector<std::string> named_files(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : folder_names(folder)) {
    if (!name.starts_with(".prtupg-")) names.push_back(name);
  }
  return names;
}

class GroupCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "C");
    platform_ = std::make_unique<testing::TestPlatform>();
    platform().start_group_commit();
  }
  PosixPlatform& platform() { return **platform_; }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<testing::TestPlatform> platform_;
};

// A driver rewritten in place, then converted to NAME.$$$ and removed: the
// disk keeps the driver until the barrier, the program reads its own
// writes meanwhile, and the barrier leaves the converted file alone.
TEST_F(GroupCommitTest, FilesTakeTheirNamesAtTheBarrierAndRemovalsWaitForThem) {
  write_file(scratch_ / "C/DRIVER.DRV", "original");
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kEmpty);
  ASSERT_TRUE(replace(platform(), "DRIVER.DRV", "first pass"));
  EXPECT_EQ(read_dos_file(platform(), "C:\\DRIVER.DRV"), "first pass");
  ASSERT_TRUE(replace(platform(), "DRIVER.$$$", "converted"));
  EXPECT_TRUE(platform().remove_file_after_commit("C:\\DRIVER.DRV"));
  EXPECT_FALSE(platform().remove_file_after_commit("C:\\MISSING.DRV"));
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kPending);

  EXPECT_EQ(read_file(scratch_ / "C/DRIVER.DRV"), "original");
  EXPECT_EQ(temporaries_in(scratch_ / "C"), 2u);
  EXPECT_TRUE(platform().find_files("C:\\*.$$$").empty());
  EXPECT_EQ(read_dos_file(platform(), "C:\\DRIVER.$$$"), "converted");

  EXPECT_TRUE(platform().commit_pending());
  EXPECT_EQ(folder_names(scratch_ / "C"), std::vector<std::string>{"DRIVER.$$$"});
  EXPECT_EQ(read_file(scratch_ / "C/DRIVER.$$$"), "converted");
  EXPECT_EQ(platform().find_files("C:\\*.*"), std::vector<std::string>{"DRIVER.$$$"});
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kEmpty);
  EXPECT_TRUE(platform().commit_pending());  // nothing left to do
}

// A barrier on a thread of its own while the next batch is written: what
// concerns its names waits for it, and the run sees the folder as if it had
// been made in place.
TEST_F(GroupCommitTest, ABarrierInTheBackgroundIsCompletedBeforeItsNamesAreUsed) {
  write_file(scratch_ / "C/DRIVER.DRV", "original");
  write_file(scratch_ / "C/OTHER.DRV", "other");
  ASSERT_TRUE(replace(platform(), "DRIVER.$$$", "converted"));
  ASSERT_TRUE(platform().remove_file_after_commit("C:\\DRIVER.DRV"));
  EXPECT_TRUE(platform().begin_commit());
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kEmpty);
  // The next batch is written meanwhile.
  ASSERT_TRUE(replace(platform(), "OTHER.$$$", "converted too"));
  EXPECT_EQ(read_dos_file(platform(), "C:\\DRIVER.$$$"), "converted");
  EXPECT_EQ(read_dos_file(platform(), "C:\\DRIVER.DRV"), "(none)");
  EXPECT_EQ(platform().find_files("C:\\*.*"),
            (std::vector<std::string>{"DRIVER.$$$", "OTHER.DRV"}));
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kPending);
  EXPECT_TRUE(platform().commit_pending());
  EXPECT_EQ(named_files(scratch_ / "C"),
            (std::vector<std::string>{"DRIVER.$$$", "OTHER.$$$", "OTHER.DRV"}));
  // The files made ahead for the next batches go with the platform.
  platform_.reset();
  EXPECT_EQ(temporaries_in(scratch_ / "C"), 0u);
}

// A rename that fails at the barrier: the files before it have their names
// and the removals queued before it are taken; the later ones are given up.
// A barrier in the background tells of it at the next commit point, and
// the files written since are given up too.
class FailingBarrierTest : public GroupCommitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailingBarrierTest, ARenameThatFailsEndsTheBarrierThere) {
  const bool background = GetParam();
  const std::vector<std::string> bases = {"FIRST", "SECOND", "THIRD", "LATER"};
  for (const std::string& base : bases) write_file(scratch_ / ("C/" + base + ".DRV"), "original");
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(replace(platform(), bases[i] + ".$$$", "converted"));
    ASSERT_TRUE(platform().remove_file_after_commit(on_c(bases[i] + ".DRV")));
  }
  // A folder takes the second file's name before the barrier.
  fs::create_directories(scratch_ / "C/SECOND.$$$/inside");

  if (background) {
    EXPECT_TRUE(platform().begin_commit());
    ASSERT_TRUE(replace(platform(), "LATER.$$$", "converted"));
    ASSERT_TRUE(platform().remove_file_after_commit(on_c("LATER.DRV")));
  }
  EXPECT_FALSE(platform().commit_pending());
  EXPECT_EQ(platform().last_error().operation, "rename");
  EXPECT_EQ(named_files(scratch_ / "C"),
            (std::vector<std::string>{"FIRST.$$$", "LATER.DRV", "SECOND.$$$", "SECOND.DRV",
                                      "THIRD.DRV"}));
  EXPECT_EQ(read_file(scratch_ / "C/SECOND.DRV"), "original");
  EXPECT_EQ(read_file(scratch_ / "C/THIRD.DRV"), "original");
  EXPECT_EQ(read_file(scratch_ / "C/LATER.DRV"), "original");
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kEmpty);
  EXPECT_TRUE(platform().commit_pending());  // told once
}

INSTANTIATE_TEST_SUITE_P(Barriers, FailingBarrierTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "InTheBackground" : "InPlace";
                         });

TEST_F(GroupCommitTest, TheBatchIsFullAtItsBound) {
  for (size_t i = 0; i < GroupCommit::kMaxFiles; ++i) {
    EXPECT_NE(platform().batch_fill(), Platform::BatchFill::kFull) << i;
    ASSERT_TRUE(replace(platform(), std::to_string(i) + ".$$$", "x")) << i;
  }
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kFull);
  EXPECT_TRUE(platform().commit_pending());
  // Beside the files named, those made ahead for the next ones.
  std::vector<std::string> names = folder_names(scratch_ / "C");
  std::erase_if(names, [](const std::string& name) { return name.starts_with(".prtupg-"); });
  EXPECT_EQ(names.size(), GroupCommit::kMaxFiles);
  // About kMaxBytes in one file fill it too.
  ASSERT_TRUE(replace(platform(), "BIG.$$$", std::string(GroupCommit::kMaxBytes, 'b')));
  EXPECT_EQ(platform().batch_fill(), Platform::BatchFill::kFull);
}

}  // namespace
}  // namespace prtupg
