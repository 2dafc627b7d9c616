// What the fuzz targets check besides the sanitizers: a promise broken by an
// input aborts, so that libFuzzer reports the input and a corpus replay
// fails.
#ifndef PRTUPG_FUZZ_FUZZ_CHECKS_H_
#define PRTUPG_FUZZ_FUZZ_CHECKS_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "base/status_codes.h"
#include "convert/printer_lookup.h"
#include "run/run_state.h"
#include "run/terminate_run.h"
#include "support/test_world.h"

namespace prtupg {

// The place of the check is named, for the report of a failing input.
inline void require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at %s:%d\n", file, line);
  std::abort();
}

// Whether the code is one of the list.
inline bool one_of(StatusCode code, std::initializer_list<StatusCode> codes) {
  for (StatusCode listed : codes) {
    if (code == listed) return true;
  }
  return false;
}

// Runs the callable on the world's run and returns the code the run ended
// with, or nullopt when the callable returned. A run that ends must end
// through the termination path, with exit status 2 for a failure code.
template <class F>
std::optional<StatusCode> ending_of(TestWorld& world, F&& f) {
  Run& run = *world.run;
  std::optional<StatusCode> ended;
  run.end_of_run.install([&run, &ended](StatusCode code) {
    ended = code;
    terminate_run(run, code);
  });
  std::optional<int> exit_status = world.exit_status_of(f);
  run.end_of_run.install([&run](StatusCode code) { terminate_run(run, code); });
  require(exit_status.has_value() == ended.has_value());
  if (ended && *ended < 0) require(*exit_status == kExitFailed);
  return ended;
}

// Once a whole run has ended: what it still holds (the catalogue, the
// model strings, the list of drivers not updated) gives every block back.
inline void require_all_given_back(Run& run) {
  run.diskettes.catalogue.file_list.reset();
  run.diskettes.catalogue.diskette_list.reset();
  release_model_strings(run.conversion);
  release_text(run.conversion.mfg_name);
  run.not_updated = NotUpdatedList();
  require(run.memory.charged() == 0);
}

// The test world of one input: one of the process's worlds (`which`: a
// target may use two side by side), reset for the input instead of built
// anew, and torn down when the input is done, so that what the input
// allocated is given back before libFuzzer counts it.
class InputWorld {
 public:
  explicit InputWorld(size_t which = 0) : world_(instance(which)) { world_.reset(); }
  ~InputWorld() { world_.tear_down(); }
  InputWorld(const InputWorld&) = delete;
  InputWorld& operator=(const InputWorld&) = delete;

  TestWorld& operator*() { return world_; }
  TestWorld* operator->() { return &world_; }

 private:
  static TestWorld& instance(size_t which) {
    static TestWorld* worlds[2] = {new TestWorld, new TestWorld};
    return *worlds[which];
  }
  TestWorld& world_;
};

}  // namespace prtupg

#endif  // PRTUPG_FUZZ_FUZZ_CHECKS_H_
