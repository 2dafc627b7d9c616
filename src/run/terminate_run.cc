#include "run/terminate_run.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/commit_points.h"
#include "base/error_log.h"
#include "run/evaluate_results.h"
#include "run/interruption_note.h"
#include "run/run_state.h"
#include "run/run_summary.h"

namespace prtupg {

namespace {

constexpr std::array<std::string_view, 4> kRecommendation = {
    "Recommendation:  make more disk space available.  Then",
    "rename the .OLD drivers with the extension .DRV, and run",
    "the program PRTUPG to convert them to the current revision",
    "level.",
};
constexpr std::array<std::string_view, 1> kCompleted = {"Driver upgrade completed. "};
constexpr std::array<std::string_view, 1> kTerminated = {
    "Driver upgrade terminated before successful completion. "};

}  // namespace

bool file_exists(Run& run, std::string_view path) { return !run.platform.find_files(path).empty(); }

void terminate_run(Run& run, const Status& end) {
  long released = end.charged() - run.memory.charged();
  Block held = released > 0 ? Block(&run.memory, static_cast<size_t>(released)) : Block();
  terminate_run(run, end.code());
}

void terminate_run(Run& run, StatusCode code) {
  Console& console = run.console;
  // A failure raised while the run is already ending (memory running out
  // during the exchange) must not start the exchange again, only finish it.
  bool reentered = run.terminating;
  run.terminating = true;
  if (run.observer && !reentered) run.observer->run_ending(code);

  int not_updated = 0;
  if (run.directory_switched) {
    if (!reentered) {
      prepare_interruption_note(run, RunStage::kExchanging);
      // The exchange renames only files that are durable under their names.
      // When that barrier fails, the writes of its batch are lost, as a
      // failed final write is: the run ends with that code.
      if (!commit_pending_writes(run)) code = kFinalWriteFailed;
      not_updated = evaluate_results(run);
    } else {
      // Memory ran out while the exchange listed the drivers not updated;
      // the renames need none, so every driver still gets its place.
      finish_exchange(run);
    }
    // The exchange's renames made durable; a folder sync that fails ends
    // the run as a failed barrier does.
    if (!commit_pending_writes(run)) code = kFinalWriteFailed;
  }

  if (code != kOk) log_error(run, code, "Terminated with ");
  if (not_updated != 0) log_error(run, not_updated, "_was_good returned");
  log_error(run, code, "MYEXIT = ");
  const MemoryBudget& memory = run.memory;
  log_error(run, static_cast<int>(memory.start_free_memory() / 16),
            "        starting free memory: ");
  log_error(run, static_cast<int>(memory.min_free_memory() / 16), "minimum available during run: ");
  log_error(run, static_cast<int>(memory.free_memory() / 16), "         free memory at exit: ");
  report_summary(run, code);

  if (run.disk_write_failed) console.show_message_list(console.message_line, kRecommendation);

  int exit_status = (code >= 0 && file_exists(run, "STANDARD.DRV")) ? kExitCompleted : kExitFailed;
  console.show_message_list(console.message_line, code >= 0 ? kCompleted : kTerminated);

  if (run.directory_switched) run.return_to_start();
  if (code != kOk) {
    console.set_cursor(6, 17);
    console.print(" (" + std::to_string(code) + ") \n");
  }
  console.set_cursor(6, 18);
  run.platform.exit_process(exit_status);
  std::abort();  // exit_process does not return
}

}  // namespace prtupg
