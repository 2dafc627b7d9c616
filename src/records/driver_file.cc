// Not built yet: the driver file reader and writer.
#include "records/driver_file.h"

namespace prtupg {

StatusCode read_driver(Run&, DriverRecord&, std::string_view) { return kDriverCannotOpen; }
StatusCode write_driver(Run&, const DriverRecord&, bool) { return kOutputCannotBeCreated; }

}  // namespace prtupg
