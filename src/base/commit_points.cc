#include "base/commit_points.h"

#include "base/run_context.h"
#include "base/status_codes.h"

namespace prtupg {

namespace {

// A failed barrier sets disk_write_failed, and its cause (the data, a
// rename or a folder that could not be synced) goes beside the screen.
void barrier_failed(RunContext& context) {
  context.disk_write_failed = true;
  context.reports.send(context.platform, "the drivers written could not be made durable (" +
                                             context.platform.last_error().describe() + ")");
}

}  // namespace

bool commit_pending_writes(RunContext& context) {
  if (context.platform.commit_pending()) return true;
  barrier_failed(context);
  return false;
}

void commit_point(RunContext& context) {
  if (!commit_pending_writes(context)) context.end_of_run.raise(kFinalWriteFailed);
}

void commit_point_when_full(RunContext& context) {
  if (context.platform.batch_fill() != Platform::BatchFill::kFull) return;
  // The barrier goes on while the run converts the next drivers.
  if (context.platform.begin_commit()) return;
  barrier_failed(context);
  context.end_of_run.raise(kFinalWriteFailed);
}

}  // namespace prtupg
