// Not built yet: the catalogue reader.
#include "diskettes/catalogue.h"

namespace prtupg {

StatusCode load_catalogue(Run&, Stream&) { return kOk; }

}  // namespace prtupg
