#include "base/commit_points.h"

#include "base/run_context.h"
#include "base/status_codes.h"

namespace prtupg {

bool commit_pending_writes(RunContext& context) {
  if (context.platform.commit_pending()) return true;
  context.disk_write_failed = true;
  return false;
}

void commit_point(RunContext& context) {
  if (!commit_pending_writes(context)) context.end_of_run.raise(kFinalWriteFailed);
}

void commit_point_when_full(RunContext& context) {
  if (context.platform.batch_fill() != Platform::BatchFill::kFull) return;
  // The barrier goes on while the run converts the next drivers.
  if (context.platform.begin_commit()) return;
  context.disk_write_failed = true;
  context.end_of_run.raise(kFinalWriteFailed);
}

}  // namespace prtupg
