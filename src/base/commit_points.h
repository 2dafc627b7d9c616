// The run's commit points. The platform collects the files the run writes
// in a pending batch (group commit); a commit point is a barrier that makes
// the batch durable and gives its files their names. The run commits when
// the batch is full, before the extractor runs and at its end.
//
// A barrier that fails has lost the writes of its batch, as a failed final
// write loses its driver, or could not make their names durable (a folder
// sync failed), and is handled the same way: disk_write_failed is set, the
// cause is reported beside the screen and the run ends with -129.
#ifndef PRTUPG_BASE_COMMIT_POINTS_H_
#define PRTUPG_BASE_COMMIT_POINTS_H_

namespace prtupg {

struct RunContext;

// The barrier. Returns false, having set disk_write_failed, when it failed.
bool commit_pending_writes(RunContext& context);

// A commit point inside the run: the barrier, ending the run with -129
// when it fails.
void commit_point(RunContext& context);

// The same once the pending batch is full, nothing before; the barrier may
// go on while the run does (Platform::begin_commit), and a failure of it
// ends the run with -129 at a later commit point.
void commit_point_when_full(RunContext& context);

}  // namespace prtupg

#endif  // PRTUPG_BASE_COMMIT_POINTS_H_
