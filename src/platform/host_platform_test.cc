/*
 * Runs a scripted platform through one yes/no prompt and checks the keys it returns and the
 * transcript it leaves.
 */
#include "platform/host_platform.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/win32_testing.h"
#else
#include "support/posix_testing.h"
#endif

namespace prtupg {
namespace {

using testing::ScratchDirectory;
using testing::TestPlatform;

TEST(HostPlatform, EchoesKeysIntoTheTranscriptAndEndsWithTheInput) {
  ScratchDirectory scratch;
  TestPlatform platform({}, "ny");
  platform->console_set_cursor(6, 10);
  platform->console_print("Update anyway (Y/N)? ");
  // False although both keys of the input are still unread.
  EXPECT_FALSE(platform->key_waiting());
  EXPECT_EQ(platform->read_key(true), uint8_t{'n'});
  EXPECT_EQ(platform->read_key(false), uint8_t{'y'});
  // The two keys are used up, so the third read gives nullopt.
  EXPECT_EQ(platform->read_key(true), std::nullopt);
  EXPECT_FALSE(platform->key_waiting());
  platform->console_set_cursor(6, 11);
  EXPECT_EQ(platform.transcript(), "Update anyway (Y/N)? n\n");
}

}  // namespace
}  // namespace prtupg
