#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::folder_names;
using testing::read_file;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

TEST(Win32Platform, KnowsItsOwnPathWhenItLiesOnAFolderDrive) {
  ScratchDirectory scratch;
  write_file(scratch / L"A\\PRTUPG.EXE", "");
  write_file(scratch / L"bin\\prtupg.exe", "");
  {
    Win32Setup setup;
    setup.executable = scratch / L"A\\prtupg.exe";
    TestPlatform platform(std::move(setup));
    EXPECT_EQ(platform->program_path(), "A:\\PRTUPG.EXE");
    EXPECT_EQ(platform->dos_major_version(), 5);
  }
  {
    Win32Setup setup;
    setup.executable = scratch / L"bin\\prtupg.exe";
    TestPlatform platform(std::move(setup));
    EXPECT_EQ(platform->program_path(), std::nullopt);
    EXPECT_EQ(platform->dos_major_version(), 2);
  }
}

// A folder is listed once and answers from its listing: the platform's own
// changes are seen at once, one made beside the run only after a wait for
// a key, while which the user may change the folders.
TEST(Win32Platform, AnswersFromTheFolderListingUntilAKeyIsAwaited) {
  ScratchDirectory scratch;
  write_file(scratch / L"C\\A.DRV", "a");
  TestPlatform platform({}, "y");
  EXPECT_TRUE(platform->entries_named("C:\\B.DRV").empty());
  write_file(scratch / L"C\\B.DRV", "b");
  EXPECT_TRUE(platform->entries_named("C:\\B.DRV").empty());
  ASSERT_TRUE(platform->rename_file("C:\\A.DRV", "C:\\C.DRV"));
  EXPECT_TRUE(platform->entries_named("C:\\A.DRV").empty());
  EXPECT_EQ(platform->entries_named("C:\\C.DRV").size(), 1u);
  EXPECT_EQ(platform->read_key(false), 'y');
  EXPECT_EQ(platform->entries_named("C:\\B.DRV").size(), 1u);
}

TEST(Win32Platform, RenamesToFreeNamesAndReplacesOnlyFiles) {
  ScratchDirectory scratch;
  for (const wchar_t* name : {L"one.drv", L"TWO.OLD", L"RO.DRV", L"RO.OLD"}) {
    write_file(scratch / (std::wstring(L"C\\") + name), "old");
  }
  write_file(scratch / L"C\\TWO.DRV", "two");
  for (const wchar_t* name : {L"C\\RO.DRV", L"C\\RO.OLD"}) {
    ASSERT_TRUE(SetFileAttributesW((scratch / name).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  std::filesystem::create_directories(scratch / L"C\\FOLDER.OLD");
  TestPlatform platform;
  EXPECT_TRUE(platform->rename_file("C:\\ONE.DRV", "C:\\ONE.OLD"));
  EXPECT_FALSE(platform->rename_file("C:\\TWO.DRV", "C:\\TWO.OLD"));  // the target exists
  EXPECT_FALSE(platform->rename_file("C:\\GONE.DRV", "C:\\GONE.OLD"));
  EXPECT_TRUE(platform->replace_file("C:\\TWO.DRV", "C:\\TWO.OLD"));
  EXPECT_TRUE(platform->replace_file("C:\\RO.DRV", "C:\\RO.OLD"));  // read-only both
  EXPECT_FALSE(platform->replace_file("C:\\ONE.OLD", "C:\\FOLDER.OLD"));
  EXPECT_FALSE(platform->replace_file("C:\\FOLDER.OLD", "C:\\X.OLD"));
  EXPECT_EQ(folder_names(scratch / L"C"),
            (std::vector<std::wstring>{L"FOLDER.OLD", L"ONE.OLD", L"RO.OLD", L"TWO.OLD"}));
  EXPECT_EQ(read_file(scratch / L"C\\TWO.OLD"), "two");
  EXPECT_TRUE(platform->remove_file("C:\\RO.OLD"));  // read-only
  EXPECT_FALSE(platform->remove_file("C:\\RO.OLD"));
  EXPECT_FALSE(platform->remove_file("C:\\FOLDER.OLD"));
}

TEST(Win32Platform, LocksTheCurrentDirectoryAgainstASecondRun) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR");
  TestPlatform first;
  ASSERT_TRUE(first->select_drive(2));
  ASSERT_TRUE(first->change_directory("\\QUILLDIR"));
  EXPECT_TRUE(first->lock_current_directory());
  std::filesystem::current_path(scratch.path());  // where the second run starts
  TestPlatform second;
  ASSERT_TRUE(second->change_directory("C:\\QUILLDIR"));
  ASSERT_TRUE(second->select_drive(2));
  EXPECT_FALSE(second->lock_current_directory());
  EXPECT_TRUE(folder_names(scratch / L"C\\QUILLDIR").empty());
}

TEST(Win32Platform, ReportsALineOnItsErrorHandle) {
  ScratchDirectory scratch;
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  Win32Setup setup;
  setup.error = writer;
  {
    TestPlatform platform(std::move(setup));
    platform->report("prtupg: a line");
  }
  CloseHandle(writer);
  char buffer[64];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "prtupg: a line\n");
  CloseHandle(reader);
}

}  // namespace
}  // namespace prtupg
