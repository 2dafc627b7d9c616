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

StatusCode commit_point(RunContext& context) {
  return commit_pending_writes(context) ? kOk : kFinalWriteFailed;
}

StatusCode commit_point_when_full(RunContext& context) {
  if (context.platform.batch_fill() != Platform::BatchFill::kFull) return kOk;
  // The barrier goes on while the run converts the next drivers.
  if (context.platform.begin_commit()) return kOk;
  barrier_failed(context);
  return kFinalWriteFailed;
}

StatusCode retry_after_commit(RunContext& context, StatusCode failed,
                              const std::function<StatusCode()>& write) {
  StatusCode written = write();
  if (written != failed || context.platform.batch_fill() == Platform::BatchFill::kEmpty) {
    return written;
  }
  if (!commit_pending_writes(context)) return kFinalWriteFailed;
  return write();
}

StatusCode remove_replaced_after_commit(RunContext& context, std::string_view replaced,
                                        std::string_view replacement) {
  Platform& platform = context.platform;
  if (platform.remove_file_after_commit(replaced) || platform.find_files(replaced).empty()) {
    return kOk;
  }
  // A replacement that waits in the batch takes its name at the barrier,
  // and only then can it be removed.
  if (platform.batch_fill() != Platform::BatchFill::kEmpty && !commit_pending_writes(context)) {
    return kFinalWriteFailed;
  }
  // A copy that cannot be removed either stays, as the failed removal
  // leaves it; the driver's failure is told all the same.
  (void)platform.remove_file(replacement);
  return kOutputCannotBeCreated;
}

}  // namespace prtupg
