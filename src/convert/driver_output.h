// Writing a converted driver in place of the driver it came from. The
// record writer writes the file; here the write is tried once more when the
// pending batch may hold the room it needs, and the driver is removed only
// behind the barrier that makes its converted file durable.
#ifndef PRTUPG_CONVERT_DRIVER_OUTPUT_H_
#define PRTUPG_CONVERT_DRIVER_OUTPUT_H_

#include "base/status_codes.h"
#include "records/driver_file.h"
#include "records/driver_record.h"

namespace prtupg {

struct RunContext;

// Writes the record as write_driver does, after a commit point once more
// when the write failed while files wait in the pending batch. in_place
// null: the converted NAME.$$$ then takes the place of NAME.DRV, which is
// removed once NAME.$$$ is durable under its name (with group commit,
// within the next barrier); a driver that cannot be removed stays, and
// NAME.$$$ is given up. Returns 0; -120 when the file cannot be created or
// NAME.DRV cannot be removed; -1 (in place) when the write failed; -129
// when it failed (normal; also sets disk_write_failed) or the barrier
// before the retry or the giving up failed (which ends the run).
[[nodiscard]] StatusCode write_converted_driver(RunContext& context, const DriverRecord& record,
                                                FirstPassCopy* in_place);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_DRIVER_OUTPUT_H_
