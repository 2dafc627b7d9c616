#include "platform/posix/posix_errors.h"

#include <cerrno>
#include <cstring>

namespace prtupg {

namespace {

// Each thread its own: a failure met on one thread never stands for
// another's. What a thread hands on (a barrier's) travels with its result.
thread_local PlatformError latest;

}  // namespace

bool fail(std::string_view operation, const std::string& host_path) {
  int number = errno;
  latest.operation = operation;
  latest.host_path = host_path;
  latest.number = number;
  latest.reason = std::strerror(number);
  errno = number;
  return false;
}

bool fail_because(std::string_view operation, const std::string& host_path,
                  std::string_view reason) {
  latest.operation = operation;
  latest.host_path = host_path;
  latest.number = 0;
  latest.reason = reason;
  return false;
}

const PlatformError& last_failure() { return latest; }

}  // namespace prtupg
