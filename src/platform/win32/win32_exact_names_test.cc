#include "platform/win32/win32_exact_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::folder_names;
using testing::read_file;
using testing::ScratchDirectory;

// Where the host has exact paths (Wine), a file created through one is the
// entry of that name in the folder; names that no such path can carry get
// none, and the plain path serves.
TEST(Win32ExactNames, CreatesTheEntryOfTheFolderOrLeavesItToThePlainPath) {
  ScratchDirectory scratch;
  for (const wchar_t* name : {L"", L"A\\B", L"A/B", L"\u00c9T\u00c9.DRV"}) {
    EXPECT_FALSE(exact_host_path(scratch.path(), name).has_value());
  }
  std::optional<std::wstring> path = exact_host_path(scratch.path(), L"NEW.$$$");
  if (!path) GTEST_SKIP() << "the host has no exact paths";
  HANDLE file = CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
  CloseHandle(file);
  EXPECT_EQ(folder_names(scratch.path()), std::vector<std::wstring>{L"NEW.$$$"});
  EXPECT_EQ(read_file(scratch / L"NEW.$$$"), "new");
}

}  // namespace
}  // namespace prtupg
