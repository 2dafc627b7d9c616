// Not built yet: the driver conversion.
#include "convert/convert_driver.h"

namespace prtupg {

StatusCode convert_driver(Run&, DriverRecord&, std::string_view) { return kPrinterModelNotFound; }

}  // namespace prtupg
