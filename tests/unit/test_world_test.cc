// A test world that is reset runs a program as a new world does: the fuzz
// targets reuse one world for every input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_world.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

// What a run leaves that a test can see.
struct Outcome {
  int status = 0;
  std::vector<std::string> screen;
  std::string printed;
  std::vector<std::string> files;  // key, contents, date, time, read-only
  std::vector<std::pair<std::string, std::string>> commits;
  std::vector<std::string> disk_steps;
  std::vector<std::string> opened;
  size_t child_runs = 0;
  std::vector<std::string> reports;
  std::vector<std::string> notes;
  std::vector<std::string> synced;
  long barriers = 0;
  int open_streams = 0;
  int private_folders_made = 0;
  size_t locked = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome sample_run(TestWorld& world) {
  load_sample_world(world.platform);
  world.platform.type("y");
  Outcome outcome;
  outcome.status = world.run_program();
  FakePlatform& platform = world.platform;
  for (int row = 0; row < FakePlatform::kScreenRows; ++row) {
    outcome.screen.push_back(platform.screen_row(row));
  }
  outcome.printed = platform.printed();
  for (const auto& [key, file] : platform.files()) {
    outcome.files.push_back(key + "|" + file->data + "|" + std::to_string(file->date_time.date) +
                            "|" + std::to_string(file->date_time.time) + "|" +
                            (file->read_only ? "r" : "w"));
  }
  outcome.commits = platform.commits;
  outcome.disk_steps = platform.disk_steps();
  outcome.opened = platform.opened_files();
  outcome.child_runs = platform.child_runs.size();
  outcome.reports = platform.reports;
  outcome.notes = platform.notes;
  outcome.synced = platform.synced_directories;
  outcome.barriers = platform.barriers;
  outcome.open_streams = platform.open_streams();
  outcome.private_folders_made = platform.private_folders_made;
  outcome.locked = platform.locked.size();
  return outcome;
}

TEST(TestWorldTest, ResetWorldRunsAsANewOne) {
  TestWorld fresh;
  const Outcome expected = sample_run(fresh);

  // A world used every way a test may use one, then reset.
  TestWorld used;
  load_sample_world(used.platform);
  used.platform.batch_limit = 1;
  used.platform.overlap_barriers = true;
  used.platform.failing_barrier = 1;
  used.platform.set_disk_capacity(100);
  used.platform.read_only_folders.insert("C:\\QUILLDIR");
  used.platform.folder_sync_fails = [](const std::string&) { return true; };
  used.platform.last_row = 10;
  used.platform.free_memory_at_start = 9000;
  used.platform.own_path = "A:\\BIN\\PRTUPG.EXE";
  used.platform.private_folders_available = false;
  used.platform.locked_elsewhere.insert("D:\\QUILLDIR");
  used.platform.add_drive('D');
  used.platform.typed_ahead.push_back('x');
  used.platform.type("nnnn");
  used.use_faults();
  used.faults.fail(FaultKind::kRename, 1, true);
  used.prepare_run = [](prtupg::Run& run) { run.conversion.indexes.enabled = false; };
  used.run_program();
  used.reset();
  EXPECT_TRUE(used.platform.files().empty());
  EXPECT_EQ(used.faults.failures(), 0);

  EXPECT_EQ(sample_run(used), expected);
}

}  // namespace
}  // namespace prtupg
