/*
 * Checks the name before the diskettes are touched; a refused name yields a default SupportFile
 * and never reaches open_support_file.
 */
#include "convert/named_support_file.h"

#include "diskettes/support_file.h"
#include "platform/dos_names.h"

namespace prtupg {

SupportFile open_named_support_file(Diskettes& diskettes, std::string_view base_name,
                                    std::string_view extension) {
  if (!is_plain_base_name(base_name)) return {};
  return open_support_file(diskettes, base_name, extension);
}

}  // namespace prtupg
