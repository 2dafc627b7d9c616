#include "support/test_world.h"

#include "run/run_upgrade.h"

namespace prtupg {

TestWorld::TestWorld() { set_up(); }

void TestWorld::reset() {
  tear_down();
  set_up();
}

void TestWorld::tear_down() {
  run.reset();  // its streams are closed while the platform still counts them
  platform.reset();
  faults.reset();
  program_platform_ = &platform;
  prepare_run = nullptr;
}

void TestWorld::set_up() {
  platform.add_drive('C');
  platform.add_drive('A');
  platform.add_directory("C:\\QUILLDIR");
  platform.select_drive(2);
  platform.change_directory("C:\\QUILLDIR");
  start_run();
}

void TestWorld::use_faults() {
  program_platform_ = &faults;
  start_run();
}

void TestWorld::start_run() {
  run = std::make_unique<Run>(*program_platform_);
  run->memory.start(platform.initial_free_memory());
  run->default_file_mode = FileMode::kBinary;
  run->driver_dir_path = "C:\\QUILLDIR";
  run->diskette_root = "A:\\";
  run->start_drive = 2;
  run->start_dir_path = "C:\\";
  run->directory_switched = true;
}

int TestWorld::run_program(std::vector<std::string> args) {
  run = std::make_unique<Run>(*program_platform_);
  if (prepare_run) prepare_run(*run);
  std::optional<int> status = exit_status_of([&] { run_upgrade(*run, args); });
  return status.value_or(-1);
}

std::string TestWorld::driver_file(const std::string& name) const {
  return platform.file("C:\\QUILLDIR\\" + name).value_or("");
}

}  // namespace prtupg
