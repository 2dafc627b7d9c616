// The run's commit points. The platform collects the files the run writes
// in a pending batch (group commit); a commit point is a barrier that makes
// the batch durable and gives its files their names. The run commits when
// the batch is full, before the extractor runs and at its end.
//
// A barrier that fails has lost the writes of its batch, as a failed final
// write loses its driver, or could not make their names durable (a folder
// sync failed), and is handled the same way: disk_write_failed is set, the
// cause is reported beside the screen and the run ends with -129.
//
// The steps of a write whose durability the batch decides are here too: a
// write retried once the batch that may hold its room is committed, and a
// file removed only behind the barrier that makes its replacement durable.
// They return codes; the run layer ends the run on them.
#ifndef PRTUPG_BASE_COMMIT_POINTS_H_
#define PRTUPG_BASE_COMMIT_POINTS_H_

#include <functional>
#include <string_view>

#include "base/status_codes.h"

namespace prtupg {

struct RunContext;

// The barrier. Returns false, having set disk_write_failed, when it failed.
[[nodiscard]] bool commit_pending_writes(RunContext& context);

// A commit point inside the run: the barrier. Returns 0, or -129 when it
// failed, after which the run cannot go on.
[[nodiscard]] StatusCode commit_point(RunContext& context);

// The same once the pending batch is full, nothing before; the barrier may
// go on while the run does (Platform::begin_commit), and a failure of it
// gives -129 at a later commit point.
[[nodiscard]] StatusCode commit_point_when_full(RunContext& context);

// Runs the write, which returns `failed` when it could not be written
// whole. The files waiting in the pending batch take room beside the files
// they replace, so a write that failed while some wait may have met a disk
// they fill: they are committed, which frees that room, and the write is
// tried once more. Returns what the write returned last, or
// kFinalWriteFailed when the barrier failed (disk_write_failed is then set).
[[nodiscard]] StatusCode retry_after_commit(RunContext& context, StatusCode failed,
                                            const std::function<StatusCode()>& write);

// `replacement` has just been committed to take the place of `replaced`:
// `replaced` goes once the replacement is durable under its name (with
// group commit, within the next barrier). When `replaced` cannot be removed
// and is still there, the replacement is given up instead, once it has its
// name, so that the file is not both replaced and kept. Returns 0,
// kOutputCannotBeCreated when the replacement was given up, or
// kFinalWriteFailed when the barrier before that failed.
[[nodiscard]] StatusCode remove_replaced_after_commit(RunContext& context,
                                                      std::string_view replaced,
                                                      std::string_view replacement);

}  // namespace prtupg

#endif  // PRTUPG_BASE_COMMIT_POINTS_H_
