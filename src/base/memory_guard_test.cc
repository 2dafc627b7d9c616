/*
 * Checks the memory budget at its edges: the margin, the low-water mark, the charge of a text, a
 * refusing allocator and the release of an empty block. Each test builds its own TestWorld, so no
 * charge or refusal count carries over, and calls that may end the run go through exit_status_of.
 */
#include "base/memory_guard.h"

#include <gtest/gtest.h>

#include "base/status_codes.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

TEST(MemoryGuardTest, AllocatesAtExactlyTheMarginAndRefusesOneByteLess) {
  TestWorld world;
  // Qualified because plain Run would name a member of testing::Test here.
  prtupg::Run& run = *world.run;
  run.memory.set_total(100 + kSafetyMargin);
  Block block;
  EXPECT_FALSE(world.exit_status_of([&] { block = checked_alloc(run.memory, 100); }));
  EXPECT_TRUE(block);
  EXPECT_EQ(run.memory.free_memory(), kSafetyMargin);
  // The mark is noted before the block is charged, so it stays 100 above what is now free.
  EXPECT_EQ(run.memory.min_free_memory(), 100 + kSafetyMargin);

  block.release();
  run.memory.set_total(100 + kSafetyMargin - 1);
  EXPECT_EQ(world.exit_status_of([&] { block = checked_alloc(run.memory, 100); }), kExitFailed);
  EXPECT_FALSE(block);
}

TEST(MemoryGuardTest, LowWaterMarkIsTheFreeMemorySeenBeforeEachAllocation) {
  TestWorld world;
  prtupg::Run& run = *world.run;
  run.memory.start(10000);
  Block first = checked_alloc(run.memory, 1000);
  EXPECT_EQ(run.memory.min_free_memory(), 10000);
  Block second = checked_alloc(run.memory, 500);
  // The second request saw 10000 - 1000; the 8500 left after it is not noted until another
  // request.
  EXPECT_EQ(run.memory.min_free_memory(), 9000);
  first.release();
  second.release();
  Block third = checked_alloc(run.memory, 10);
  EXPECT_EQ(run.memory.min_free_memory(), 9000);
  EXPECT_EQ(run.memory.free_memory(), 9990);
}

TEST(MemoryGuardTest, TextChargesItsLengthPlusTheTerminator) {
  TestWorld world;
  prtupg::Run& run = *world.run;
  long before = run.memory.charged();
  TextSlot one = make_text(run.memory, "x");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->view(), "x");
  EXPECT_EQ(run.memory.charged(), before + 2);
  TextSlot empty = make_text(run.memory, "");  // an empty text is not nothing
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(run.memory.charged(), before + 3);
  one.reset();
  empty.reset();
  EXPECT_EQ(run.memory.charged(), before);
}

TEST(MemoryGuardTest, RefusingAllocatorGivesNoBlock) {
  TestWorld world;
  prtupg::Run& run = *world.run;
  run.memory.refuse_allocations_after(1);
  EXPECT_TRUE(checked_alloc(run.memory, 10));
  // The count stays at 0 once used up, so every later request is refused too.
  EXPECT_FALSE(checked_alloc(run.memory, 10));
  EXPECT_FALSE(make_text(run.memory, "abc"));
}

TEST(MemoryGuardTest, FreeingNoBlockEndsTheRun) {
  TestWorld world;
  Block none;
  EXPECT_EQ(world.exit_status_of([&] { checked_free(world.run->memory, none); }), kExitFailed);
  // Running short of memory gives the same exit status; only the logged code tells the two apart.
  EXPECT_NE(world.driver_file("DRVERR.LST").find("MYEXIT =  : -999\r\n"), std::string::npos);
}

}  // namespace
}  // namespace prtupg
