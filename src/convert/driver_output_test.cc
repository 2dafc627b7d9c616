#include "convert/driver_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr const char* kDriverPath = "C:\\QUILLDIR\\EPSON.DRV";
constexpr const char* kOutputPath = "C:\\QUILLDIR\\EPSON.$$$";
constexpr const char* kOtherPath = "C:\\QUILLDIR\\OTHER.DRV";
constexpr std::string_view kDriver = "S-MFG: :Epson (as found)\r\nEND\r\n";
// What the writer makes of the record.
constexpr std::string_view kWritten = "S-MFG: :Epson\r\n\r\nEND\r\n";

// A world with EPSON.DRV, and OTHER.DRV converted already: with group
// commit, OTHER.$$$ waits in the batch and OTHER.DRV for its removal.
struct Scene {
  explicit Scene(bool group_commit, bool faults = false) {
    if (faults) world.use_faults();
    world.platform.put_file(kDriverPath, std::string(kDriver));
    world.platform.put_file(kOtherPath, other);
    record.file_name = "EPSON.DRV";
    record.strings[kMFG] = make_text(run().memory, "Epson");
    if (!group_commit) return;
    world.platform.start_group_commit();
    auto pending = world.platform.create_replacement("C:\\QUILLDIR\\OTHER.$$$");
    EXPECT_TRUE(pending->write("S-MFG: :Other\r\n\r\nEND\r\n") && pending->commit());
    EXPECT_TRUE(world.platform.remove_file_after_commit(kOtherPath));
  }
  ~Scene() { release_driver_record(run().memory, record); }

  prtupg::Run& run() { return *world.run; }
  std::vector<std::string> files() { return world.platform.list_files("C:\\QUILLDIR"); }

  const std::string other = "S-MFG: :Other\r\n" + std::string(200, '.') + "\r\nEND\r\n";
  TestWorld world;
  DriverRecord record;
};

// The converted file takes the driver's place: at once, or with group
// commit both wait for the next barrier.
TEST(DriverOutputTest, TheConvertedFileTakesTheDriversPlace) {
  for (bool group_commit : {false, true}) {
    SCOPED_TRACE(group_commit);
    Scene scene(group_commit);
    TestWorld& world = scene.world;
    EXPECT_EQ(write_converted_driver(scene.run(), scene.record, nullptr), kOk);
    if (group_commit) {
      EXPECT_EQ(world.platform.file(kDriverPath), kDriver);
      EXPECT_FALSE(world.platform.has_file(kOutputPath));
      EXPECT_TRUE(world.platform.commit_pending());
    }
    EXPECT_EQ(scene.files(),
              std::vector<std::string>({"EPSON.$$$", group_commit ? "OTHER.$$$" : "OTHER.DRV"}));
    EXPECT_EQ(world.platform.file(kOutputPath), kWritten);
    EXPECT_FALSE(scene.run().disk_write_failed);
  }
}

// A disk without room for the converted file keeps the driver; only the
// failed final write ends the run.
TEST(DriverOutputTest, AFullDiskKeepsTheDriver) {
  Scene scene(false);
  TestWorld& world = scene.world;
  world.platform.set_disk_capacity(world.platform.disk_used() + kWritten.size() / 2);
  FirstPassCopy copy;
  EXPECT_EQ(write_converted_driver(scene.run(), scene.record, &copy), kWriteFailed);
  EXPECT_FALSE(scene.run().disk_write_failed);
  EXPECT_EQ(write_converted_driver(scene.run(), scene.record, nullptr), kFinalWriteFailed);
  EXPECT_TRUE(scene.run().disk_write_failed);
  EXPECT_EQ(scene.files(), std::vector<std::string>({"EPSON.DRV", "OTHER.DRV"}));
  EXPECT_EQ(world.platform.file(kDriverPath), kDriver);
}

// The files waiting in the batch take room beside the drivers they
// replace: a write that meets a full disk commits them, which frees the
// drivers they replace, and is tried once more; when that fails too, the
// write failed. The in-place write is retried alike.
TEST(DriverOutputTest, AFullDiskWithABatchPendingCommitsItAndTriesAgain) {
  for (bool in_place : {false, true}) {
    for (bool room_after_the_barrier : {true, false}) {
      SCOPED_TRACE(testing::Message() << "in place " << in_place << ", room after the barrier "
                                      << room_after_the_barrier);
      Scene scene(true);
      TestWorld& world = scene.world;
      FakePlatform& platform = world.platform;
      // Room for the converted file once OTHER.DRV is gone, or not even then.
      platform.set_disk_capacity(platform.disk_used() - scene.other.size() + kWritten.size() -
                                 (room_after_the_barrier ? 0 : 1));
      FirstPassCopy copy;
      StatusCode failed = in_place ? kWriteFailed : kFinalWriteFailed;
      EXPECT_EQ(write_converted_driver(scene.run(), scene.record, in_place ? &copy : nullptr),
                room_after_the_barrier ? kOk : failed);
      EXPECT_EQ(platform.barriers, 1);
      EXPECT_FALSE(platform.has_file(kOtherPath));
      EXPECT_TRUE(platform.has_file("C:\\QUILLDIR\\OTHER.$$$"));
      EXPECT_TRUE(platform.commit_pending());
      bool replaced = room_after_the_barrier && !in_place;
      EXPECT_EQ(platform.has_file(kOutputPath), replaced);
      EXPECT_EQ(platform.has_file(kDriverPath), !replaced);
      EXPECT_EQ(scene.run().disk_write_failed, !room_after_the_barrier && !in_place);
      if (in_place) {
        EXPECT_EQ(copy.text, room_after_the_barrier ? kWritten : "");
      }
    }
  }
}

// A barrier that fails before the retry fails the write as a failed final
// write does; the run is ended by the caller, not here.
TEST(DriverOutputTest, AFailedBarrierBeforeTheRetryFailsTheWrite) {
  Scene scene(true, true);
  TestWorld& world = scene.world;
  world.platform.set_disk_capacity(world.platform.disk_used() - scene.other.size() +
                                   kWritten.size());
  world.faults.fail(FaultKind::kBarrier, 1, false);
  EXPECT_EQ(write_converted_driver(scene.run(), scene.record, nullptr), kFinalWriteFailed);
  EXPECT_TRUE(scene.run().disk_write_failed);
  EXPECT_EQ(world.platform.file(kDriverPath), kDriver);
  EXPECT_FALSE(world.platform.has_file(kOutputPath));
}

// The converted driver takes the place of the driver it came from only
// once that is gone; a driver that cannot be removed stays, and the
// converted file is given up (with group commit once the barrier has given
// it its name), so the driver is not both converted and kept.
TEST(DriverOutputTest, ADriverThatCannotBeRemovedIsKept) {
  for (bool group_commit : {false, true}) {
    SCOPED_TRACE(group_commit);
    Scene scene(group_commit, true);
    TestWorld& world = scene.world;
    world.faults.fail(FaultKind::kRemove, 1, false);
    EXPECT_EQ(write_converted_driver(scene.run(), scene.record, nullptr), kOutputCannotBeCreated);
    EXPECT_EQ(world.platform.barriers, group_commit ? 1 : 0);
    EXPECT_TRUE(world.platform.commit_pending());
    EXPECT_EQ(scene.files(),
              std::vector<std::string>({"EPSON.DRV", group_commit ? "OTHER.$$$" : "OTHER.DRV"}));
    EXPECT_EQ(world.platform.file(kDriverPath), kDriver);
    EXPECT_FALSE(scene.run().disk_write_failed);

    // A driver that is gone already needs no removing.
    ASSERT_TRUE(world.platform.remove_file(kDriverPath));
    EXPECT_EQ(write_converted_driver(scene.run(), scene.record, nullptr), kOk);
    EXPECT_TRUE(world.platform.commit_pending());
    EXPECT_EQ(world.platform.file(kOutputPath), kWritten);
  }
}

}  // namespace
}  // namespace prtupg
