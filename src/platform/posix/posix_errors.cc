#include "platform/posix/posix_errors.h"

#include <cerrno>
#include <cstring>

namespace prtupg {

const std::string_view kUnfollowedLink = "a symbolic link, which is not followed";

bool fail(std::string_view operation, const std::string& host_path) {
  int number = errno;
  record_failure(operation, host_path, number, std::strerror(number));
  errno = number;
  return false;
}

bool fail_missing(std::string_view operation, const std::string& host_path, bool /*folder*/) {
  errno = ENOENT;
  return fail(operation, host_path);
}

}  // namespace prtupg
