#include "platform/win32/win32_search.h"

#include <gtest/gtest.h>

#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

TEST(Win32Search, ListsPlainFilesWithValidNamesInCapitalsAndByteOrder) {
  ScratchDirectory scratch;
  for (const wchar_t* name :
       {L"zeta.drv", L"ALPHA.DRV", L"Beta.Drv", L"caf\u00E9.drv", L"LONGNAME9.DRV", L"two.dots.drv",
        L"EXT.DRVX", L"OTHER.TXT", L"\u4E16.DRV", L"NOEXT"}) {
    write_file(scratch / (std::wstring(L"C\\") + name), "");
  }
  std::filesystem::create_directories(scratch / L"C\\FOLDER.DRV");
  TestPlatform platform;
  ASSERT_TRUE(platform->select_drive(2));
  // caf + e acute (0x82) sorts after the ASCII letters.
  EXPECT_EQ(platform->find_files("*.drv"),
            (std::vector<std::string>{"ALPHA.DRV", "BETA.DRV", "CAF\x82.DRV", "ZETA.DRV"}));
  EXPECT_EQ(platform->find_files("C:\\*.*"),
            (std::vector<std::string>{"ALPHA.DRV", "BETA.DRV", "CAF\x82.DRV", "NOEXT", "OTHER.TXT",
                                      "ZETA.DRV"}));
  EXPECT_EQ(platform->find_files("C:\\?ETA.DRV"),
            (std::vector<std::string>{"BETA.DRV", "ZETA.DRV"}));
  EXPECT_EQ(platform->find_files("C:\\MISSING\\*.*"), std::vector<std::string>{});
  EXPECT_EQ(platform->find_files("C:\\"), std::vector<std::string>{});
}

}  // namespace
}  // namespace prtupg
