#include "platform/posix/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace prtupg {
namespace {

// A failure on one thread leaves the cause another thread recorded as it
// was: each thread reads its own.
TEST(PosixErrors, EachThreadKeepsItsOwnCause) {
  for (int round = 0; round < 100; ++round) {
    std::thread other([] {
      errno = ENOSPC;
      fail("fsync", "/other");
      EXPECT_EQ(last_failure().host_path, "/other");
      EXPECT_EQ(last_failure().number, ENOSPC);
    });
    fail_because("rename", "/main", "busy");
    other.join();
    EXPECT_EQ(last_failure().operation, "rename");
    EXPECT_EQ(last_failure().host_path, "/main");
    EXPECT_EQ(last_failure().reason, "busy");
  }
}

}  // namespace
}  // namespace prtupg
