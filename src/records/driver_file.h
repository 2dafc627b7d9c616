// Reading a driver file into a DriverRecord and writing it back.
#ifndef PRTUPG_RECORDS_DRIVER_FILE_H_
#define PRTUPG_RECORDS_DRIVER_FILE_H_

#include <string>
#include <string_view>

#include "base/status_codes.h"
#include "records/driver_record.h"

namespace prtupg {

struct RunContext;

// Reads the driver file of that name in the current directory into the
// record, which must be cleared (zero-filled apart from file_name). Returns
// 0 and sets holds_driver, or -16 (also when a read fails), -17, -18, -3,
// -32, -11, -33, -124, -34. The file is closed on every path.
[[nodiscard]] StatusCode read_driver(RunContext& context, DriverRecord& record,
                                     std::string_view file_name);

// A driver as its first pass rewrote it, for its second pass to read. It
// never takes the driver's name: NAME.DRV keeps the bytes the user had
// until the converted NAME.$$$ replaces it, so a driver whose second pass
// fails is kept as it was found.
struct FirstPassCopy {
  std::string text;
};

// As read_driver, from the first pass's copy of the driver.
[[nodiscard]] StatusCode read_driver(RunContext& context, DriverRecord& record,
                                     const FirstPassCopy& copy);

// Writes the record as a complete driver file in the current directory.
// in_place null: as NAME.$$$ (see converted_driver_name), which takes its
// name only once it is complete (with group commit, at the next commit
// point); NAME.DRV is left as it is. Otherwise the in-place variant: the
// first pass's rewrite, kept in *in_place (see FirstPassCopy); it is also
// written whole to a temporary file beside the driver, removed at once, so
// that a disk without room for it fails it as it would fail NAME.DRV
// itself. Returns 0, -120 when the file cannot be created, or -129
// (normal) / -1 (in place) when the write failed; the previous contents of
// the target then stay. What the write means for the run (a retry after a
// commit point, the removal of NAME.DRV) is the caller's.
[[nodiscard]] StatusCode write_driver(RunContext& context, const DriverRecord& record,
                                      FirstPassCopy* in_place);

// The name the converted driver is written under: NAME.$$$ for NAME.DRV
// (everything after the first "." replaced; "$$$" appended without one).
std::string converted_driver_name(std::string_view driver_name);

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_DRIVER_FILE_H_
