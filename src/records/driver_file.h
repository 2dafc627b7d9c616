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
StatusCode read_driver(RunContext& context, DriverRecord& record, std::string_view file_name);

// A driver as its first pass rewrote it, for its second pass to read. It
// never takes the driver's name: NAME.DRV keeps the bytes the user had
// until the converted NAME.$$$ replaces it, so a driver whose second pass
// fails is kept as it was found.
struct FirstPassCopy {
  std::string text;
};

// As read_driver, from the first pass's copy of the driver.
StatusCode read_driver(RunContext& context, DriverRecord& record, const FirstPassCopy& copy);

// Writes the record as a complete driver file in the current directory.
// in_place null: as NAME.$$$, which takes its name only once it is
// complete; then NAME.DRV is removed. Otherwise the in-place variant: the
// first pass's rewrite, kept in *in_place (see FirstPassCopy); it is also
// written whole to a temporary file beside the driver, removed at once, so
// that a disk without room for it fails it as it would fail NAME.DRV
// itself. Returns 0,
// -120 when the file cannot be created (normal: or NAME.DRV cannot be
// removed; the new file is then removed), or -129 (normal; also sets
// disk_write_failed) / -1 (in place) when the write failed; the previous
// contents of the target then stay.
StatusCode write_driver(RunContext& context, const DriverRecord& record, FirstPassCopy* in_place);

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_DRIVER_FILE_H_
