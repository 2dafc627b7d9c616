#include "platform/posix/posix_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

using Names = std::vector<std::string>;

TEST(PosixSearch, ListsRegularFilesWithValidNamesInByteOrder) {
  ScratchDirectory scratch;
  for (const char* name : {"b.drv", "A.DRV", "a.drv", "C.TXT", "\xe9t\xe9.drv", "NOEXT",
                           "toolongname.drv", "BAD NAME.DRV", ".prtupg-Ab12Cd", "X.DRVX"}) {
    write_file(scratch / (std::string("C/") + name), name);
  }
  write_file(scratch / "C/g.drv", "a file, shadowed by the folder G.DRV");
  fs::create_directories(scratch / "C/G.DRV");
  fs::create_directories(scratch / "C/FOLDER.DRV");
  fs::create_symlink(scratch / "C/C.TXT", scratch / "C/LINK.DRV");
  write_file(scratch / "C/SUB/IN.DRV", "");
  TestPlatform platform;
  ASSERT_TRUE(platform->select_drive(2));

  struct Case {
    const char* pattern;
    Names names;
  };
  const Case cases[] = {
      {"*.DRV", {"A.DRV", "B.DRV", "\xe9T\xe9.DRV"}},
      {"*.drv", {"A.DRV", "B.DRV", "\xe9T\xe9.DRV"}},
      {"*.*", {"A.DRV", "B.DRV", "C.TXT", "NOEXT", "\xe9T\xe9.DRV"}},
      {"?.*", {"A.DRV", "B.DRV", "C.TXT"}},
      {"b.drv", {"B.DRV"}},
      {"MISSING.DRV", {}},
      {"C:\\SUB\\*.DRV", {"IN.DRV"}},
      {"C:SUB/*.*", {"IN.DRV"}},
      {"C:\\NOFOLDER\\*.*", {}},
      {"C:\\SUB\\", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform->find_files(c.pattern), c.names) << c.pattern;
}

TEST(PosixSearch, RemovesTheTemporariesOfInterruptedRuns) {
  ScratchDirectory scratch;
  for (const char* name : {".prtupg-Ab12Cd", ".pkxarc-xyz", "KEEP.DRV", ".prtupg"}) {
    write_file(scratch / (std::string("C/Q/") + name), "");
  }
  fs::create_directories(scratch / "C/Q/.prtupg-folder");
  write_file(scratch / "C/.prtupg-elsewhere", "");
  TestPlatform platform;
  ASSERT_TRUE(platform->change_directory("C:\\Q"));
  ASSERT_TRUE(platform->select_drive(2));
  platform->remove_stale_temporaries();
  EXPECT_EQ(folder_names(scratch / "C/Q"), (Names{".prtupg", ".prtupg-folder", "KEEP.DRV"}));
  EXPECT_EQ(folder_names(scratch / "C"), (Names{".prtupg-elsewhere", "Q"}));
}

}  // namespace
}  // namespace prtupg
