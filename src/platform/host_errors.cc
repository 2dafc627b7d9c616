#include "platform/host_errors.h"

#include <utility>

namespace prtupg {

namespace {

// Each thread its own: a failure met on one thread never stands for
// another's. What a thread hands on (a barrier's) travels with its result.
thread_local PlatformError latest;

}  // namespace

bool record_failure(std::string_view operation, const HostPath& host_path, int number,
                    std::string reason) {
  latest.operation = operation;
  latest.host_path = host_utf8(host_path);
  latest.number = number;
  latest.reason = std::move(reason);
  return false;
}

bool fail_because(std::string_view operation, const HostPath& host_path, std::string_view reason) {
  return record_failure(operation, host_path, 0, std::string(reason));
}

const PlatformError& last_failure() { return latest; }

}  // namespace prtupg
