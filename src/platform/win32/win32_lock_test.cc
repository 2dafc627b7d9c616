#include "platform/win32/win32_lock.h"

#include <gtest/gtest.h>

#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::ScratchDirectory;

TEST(Win32Lock, LocksAFolderAgainstASecondHolderWithoutAFile) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR");
  std::filesystem::create_directories(scratch / L"C\\OTHER");
  std::vector<UniqueHandle> first;
  std::vector<UniqueHandle> second;
  EXPECT_TRUE(lock_host_folder(scratch / L"C\\QUILLDIR", &first));
  EXPECT_EQ(first.size(), 1u);
  // Another spelling of the same folder finds the same lock.
  EXPECT_FALSE(lock_host_folder(scratch / L"c\\quilldir\\", &second));
  EXPECT_TRUE(lock_host_folder(scratch / L"C\\OTHER", &second));
  EXPECT_TRUE(testing::folder_names(scratch / L"C\\QUILLDIR").empty());
  // Files in a locked folder can still be listed, made and renamed.
  testing::write_file(scratch / L"C\\QUILLDIR\\A.DRV", "x");
  EXPECT_TRUE(MoveFileExW((scratch / L"C\\QUILLDIR\\A.DRV").c_str(),
                          (scratch / L"C\\QUILLDIR\\A.OLD").c_str(), 0));
  first.clear();  // the holder goes
  EXPECT_TRUE(lock_host_folder(scratch / L"C\\QUILLDIR", &second));
  // A folder that cannot be opened is not locked, and not refused.
  std::vector<UniqueHandle> none;
  EXPECT_TRUE(lock_host_folder(scratch / L"C\\MISSING", &none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace prtupg
