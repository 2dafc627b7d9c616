#include "platform/win32/win32_text.h"

#include <gtest/gtest.h>

namespace prtupg {
namespace {

TEST(Win32Text, EveryByteButNulMakesTheRoundTrip) {
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(wide_to_cp437(cp437_to_wide(text)), text) << byte;
  }
}

TEST(Win32Text, ConvertsNamesByTheCodePage) {
  EXPECT_EQ(cp437_to_wide("CAF\x82.\x9B"), L"CAF\u00E9.\u00A2");
  EXPECT_EQ(wide_to_cp437(L"\u2554\u2550 x"), "\xC9\xCD x");
  EXPECT_EQ(wide_to_cp437(L"\u4E16"), std::nullopt);  // no code page 437 byte
  EXPECT_EQ(wide_to_cp437(L"a\u20ACb"), std::nullopt);
}

}  // namespace
}  // namespace prtupg
