#include "base/error_log.h"

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

TEST(ErrorLogTest, LinesAreLabelColonNumberWithCrLf) {
  TestWorld world;
  world.platform.put_file("C:\\QUILLDIR\\DRVERR.LST", "old contents of an earlier run\r\n");
  log_error(*world.run, -110, "EPSON.DRV");
  log_error(*world.run, 0, "Font name failure on ");
  log_error(*world.run, 70000, "wraps to 16 bits");
  EXPECT_EQ(world.driver_file("DRVERR.LST"),
            "EPSON.DRV : -110\r\n"
            "Font name failure on  : 0\r\n"
            "wraps to 16 bits : 4464\r\n");
}

TEST(ErrorLogTest, TheEarlierRunsLogIsKeptAsDrverrBakBeforeItIsEmptied) {
  TestWorld world;
  world.platform.put_file("C:\\QUILLDIR\\DRVERR.LST", "ALPHA.DRV : -122\r\n");
  world.platform.put_file("C:\\QUILLDIR\\DRVERR.BAK", "the run before that\r\n");
  log_error(*world.run, -3, "Terminated with ");
  log_error(*world.run, -3, "MYEXIT = ");
  EXPECT_EQ(world.driver_file("DRVERR.BAK"), "ALPHA.DRV : -122\r\n");
  EXPECT_EQ(world.driver_file("DRVERR.LST"), "Terminated with  : -3\r\nMYEXIT =  : -3\r\n");
  // Put in place by one replacement, and only once per run.
  ASSERT_EQ(world.platform.commits.size(), 1u);
  EXPECT_EQ(world.platform.commits[0].first, "C:\\QUILLDIR\\DRVERR.BAK");

  // A first run leaves no DRVERR.BAK.
  TestWorld fresh;
  log_error(*fresh.run, 0, "MYEXIT = ");
  EXPECT_FALSE(fresh.platform.has_file("C:\\QUILLDIR\\DRVERR.BAK"));
}

TEST(ErrorLogTest, OpenedOncePerRunAndTheRunGoesOnWithoutIt) {
  TestWorld world;
  prtupg::Run& run = *world.run;
  world.platform.put_file("C:\\QUILLDIR\\DRVERR.LST", "");
  world.platform.file_entry("C:\\QUILLDIR\\DRVERR.LST")->read_only = true;
  log_error(run, 1, "lost");
  world.platform.file_entry("C:\\QUILLDIR\\DRVERR.LST")->read_only = false;
  log_error(run, 2, "also lost: no second attempt");
  EXPECT_EQ(world.driver_file("DRVERR.LST"), "");
  EXPECT_TRUE(run.log.log_opened);
}

}  // namespace
}  // namespace prtupg
