// A small world for unit tests: a fake platform with a hard disk C: holding
// C:\QUILLDIR (current), a diskette drive A:, and a Run set up as start-up
// leaves it, so that single operations can be called directly.
#ifndef PRTUPG_TESTS_SUPPORT_TEST_WORLD_H_
#define PRTUPG_TESTS_SUPPORT_TEST_WORLD_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "support/fake_platform.h"
#include "support/fault_platform.h"

namespace prtupg {

class TestWorld {
 public:
  TestWorld();

  // Makes the world as a new one is (the platform reset, the faults out of
  // the way, a fresh run) without building it again: a fuzz target reuses
  // one world for every input.
  void reset();
  // Gives back what the world holds (its run, files and records), keeping
  // only the storage it reuses; reset() sets it up again. Between inputs a
  // fuzz target's world so holds no block that the input allocated.
  void tear_down();

  FakePlatform platform;
  // Stands between the program and `platform` once use_faults() is called.
  FaultPlatform faults{platform};
  std::unique_ptr<Run> run;

  // Makes a fresh `run`, and the runs of run_program, go through `faults`.
  void use_faults();

  // Runs the callable, which must end the run through the process exit;
  // returns the exit status, or nullopt when it returned normally.
  template <class F>
  std::optional<int> exit_status_of(F&& f) {
    try {
      f();
    } catch (const FakeExit& exit) {
      return exit.status;
    }
    return std::nullopt;
  }

  // Runs the whole program in-process on a fresh Run with the arguments
  // ("PRTUPG", "C:", "A:" by default) and returns its exit status.
  int run_program(std::vector<std::string> args = {"PRTUPG", "C:", "A:"});
  // Called with each fresh Run of run_program before the program starts
  // (to make its allocator refuse, for instance).
  std::function<void(Run&)> prepare_run;

  // The contents of a file of the driver directory, or "" when missing.
  std::string driver_file(const std::string& name) const;

 private:
  // The drives and the driver directory, and a fresh run.
  void set_up();
  // A fresh run on the program's platform, set up as start-up leaves it.
  void start_run();

  Platform* program_platform_ = &platform;
};

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_TEST_WORLD_H_
