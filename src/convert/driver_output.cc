#include "convert/driver_output.h"

#include "base/commit_points.h"
#include "base/run_context.h"

namespace prtupg {

StatusCode write_converted_driver(RunContext& context, const DriverRecord& record,
                                  FirstPassCopy* in_place) {
  StatusCode written = retry_after_commit(context, in_place ? kWriteFailed : kFinalWriteFailed,
                                          [&] { return write_driver(context, record, in_place); });
  if (in_place || written == kOutputCannotBeCreated) return written;
  if (written == kFinalWriteFailed) {
    context.disk_write_failed = true;
    return written;
  }
  // The converted driver takes the place of its input only once that is
  // gone; otherwise it is given up and the input stays as not updated.
  return remove_replaced_after_commit(context, record.file_name,
                                      converted_driver_name(record.file_name));
}

}  // namespace prtupg
