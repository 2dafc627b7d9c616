// The conversion of one printer driver to the current revision level.
#ifndef PRTUPG_CONVERT_CONVERT_DRIVER_H_
#define PRTUPG_CONVERT_CONVERT_DRIVER_H_

#include <string_view>

#include "base/status.h"
#include "records/driver_record.h"

namespace prtupg {

struct Conversion;

// Converts the driver of that name in the current directory (the driver
// directory), reusing the record, and writes it as NAME.$$$ (removing
// NAME.DRV). Returns 0, or the code that ended this driver's conversion:
// -129, a driver that could not be written whole or a barrier that failed,
// ends the run. A failure after which the run cannot go on (the driver
// unreadable, a support file that cannot be had or read, a fetch that
// failed so) is returned as the end of the run.
Status convert_driver(Conversion& conversion, DriverRecord& record, std::string_view file_name);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_CONVERT_DRIVER_H_
