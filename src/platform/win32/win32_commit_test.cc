#include "platform/win32/win32_commit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32_errors.h"
#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::folder_names;
using testing::read_dos_file;
using testing::read_file;
using testing::replace_dos_file;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

size_t temporaries_in(const std::wstring& folder) {
  size_t count = 0;
  for (const std::wstring& name : folder_names(folder)) count += name.starts_with(L".prtupg-");
  return count;
}

// A driver rewritten in place, then converted to NAME.$$$ and removed, a
// read-only one replaced beside it: the disk keeps the drivers until the
// barrier, the program reads its own writes meanwhile, and the barrier
// gives the files their names before it takes the removal.
TEST(Win32GroupCommit, FilesTakeTheirNamesAtTheBarrierAndRemovalsWaitForThem) {
  ScratchDirectory scratch;
  write_file(scratch / L"C\\DRIVER.DRV", "original");
  write_file(scratch / L"C\\LOCKED.DRV", "locked");
  ASSERT_TRUE(SetFileAttributesW((scratch / L"C\\LOCKED.DRV").c_str(), FILE_ATTRIBUTE_READONLY));
  TestPlatform platform;
  platform->start_group_commit();
  EXPECT_EQ(platform->batch_fill(), Platform::BatchFill::kEmpty);
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\DRIVER.DRV", "first pass"));
  EXPECT_EQ(read_dos_file(*platform, "C:\\DRIVER.DRV"), "first pass");
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\DRIVER.$$$", "converted"));
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\LOCKED.DRV", "locked anew"));
  EXPECT_TRUE(platform->remove_file_after_commit("C:\\DRIVER.DRV"));
  EXPECT_FALSE(platform->remove_file_after_commit("C:\\MISSING.DRV"));
  EXPECT_EQ(platform->batch_fill(), Platform::BatchFill::kPending);

  EXPECT_EQ(read_file(scratch / L"C\\DRIVER.DRV"), "original");
  EXPECT_EQ(read_file(scratch / L"C\\LOCKED.DRV"), "locked");
  EXPECT_EQ(temporaries_in(scratch / L"C"), 3u);
  EXPECT_TRUE(platform->find_files("C:\\*.$$$").empty());
  EXPECT_EQ(read_dos_file(*platform, "C:\\DRIVER.$$$"), "converted");

  EXPECT_TRUE(platform->commit_pending());
  EXPECT_EQ(folder_names(scratch / L"C"),
            (std::vector<std::wstring>{L"DRIVER.$$$", L"LOCKED.DRV"}));
  EXPECT_EQ(read_file(scratch / L"C\\DRIVER.$$$"), "converted");
  EXPECT_EQ(read_file(scratch / L"C\\LOCKED.DRV"), "locked anew");
  EXPECT_NE(GetFileAttributesW((scratch / L"C\\LOCKED.DRV").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(platform->batch_fill(), Platform::BatchFill::kEmpty);
  EXPECT_TRUE(platform->commit_pending());  // nothing left to do
}

// A batch given up at a failed rename: the files before it have their
// names, the later ones are gone with their temporaries, their targets as
// they were, and the removal behind them is not taken.
TEST(Win32GroupCommit, ARenameThatFailsEndsTheBarrierThere) {
  ScratchDirectory scratch;
  write_file(scratch / L"C\\A.DRV", "a");
  write_file(scratch / L"C\\C.DRV", "c");
  TestPlatform platform;
  platform->start_group_commit();
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\A.$$$", "a converted"));
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\B.$$$", "b converted"));
  ASSERT_TRUE(replace_dos_file(*platform, "C:\\C.$$$", "c converted"));
  ASSERT_TRUE(platform->remove_file_after_commit("C:\\C.DRV"));
  // A folder takes the second file's name before the barrier.
  ASSERT_TRUE(CreateDirectoryW((scratch / L"C\\B.$$$").c_str(), nullptr));
  EXPECT_FALSE(platform->commit_pending());
  EXPECT_EQ(read_file(scratch / L"C\\A.$$$"), "a converted");
  EXPECT_EQ(read_file(scratch / L"C\\C.DRV"), "c");
  EXPECT_EQ(folder_names(scratch / L"C"),
            (std::vector<std::wstring>{L"A.$$$", L"A.DRV", L"B.$$$", L"C.DRV"}));
}

// A converted file takes a name that is free, or one an entry holds in
// another case, which it replaces: a name created without a search of its
// folder must never stand beside another spelling of itself.
TEST(Win32GroupCommit, ANameHeldInAnotherCaseIsReplacedNotDoubled) {
  for (const wchar_t* before : {L"", L"driver.$$$", L"Driver.$$$", L"DRIVER.$$$"}) {
    SCOPED_TRACE(utf8(before));
    ScratchDirectory scratch;
    write_file(scratch / L"C\\DRIVER.DRV", "original");
    if (*before != L'\0') write_file(scratch / (std::wstring(L"C\\") + before), "old");
    TestPlatform platform;
    platform->start_group_commit();
    ASSERT_TRUE(replace_dos_file(*platform, "C:\\DRIVER.$$$", "converted"));
    EXPECT_TRUE(platform->commit_pending());
    std::vector<std::wstring> names = folder_names(scratch / L"C");
    std::erase(names, L"DRIVER.DRV");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(CompareStringOrdinal(names[0].c_str(), -1, L"DRIVER.$$$", -1, TRUE), CSTR_EQUAL);
    if (*before == L'\0') {
      EXPECT_EQ(names[0], L"DRIVER.$$$");
    }
    EXPECT_EQ(read_dos_file(*platform, "C:\\DRIVER.$$$"), "converted");
  }
}

}  // namespace
}  // namespace prtupg
