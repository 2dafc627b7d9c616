// The group-commit operations of a platform that has none: each replacement
// is durable under its name when its commit() returns, and each rename as
// it is made, so there is never a batch to fill or a barrier to make, and
// a deletion waits for nothing. A platform says so by deriving from
// WithoutGroupCommit<its base>.
#ifndef PRTUPG_PLATFORM_WITHOUT_GROUP_COMMIT_H_
#define PRTUPG_PLATFORM_WITHOUT_GROUP_COMMIT_H_

#include <string_view>

#include "platform/platform.h"

namespace prtupg {

template <typename Base>
class WithoutGroupCommit : public Base {
 public:
  using Base::Base;

  // The replacements are made durable one by one whatever the run asks.
  void start_group_commit() override {}
  Platform::BatchFill batch_fill() override { return Platform::BatchFill::kEmpty; }
  bool commit_pending() override { return true; }
  bool begin_commit() override { return true; }
  bool remove_file_after_commit(std::string_view dos_path) override {
    return this->remove_file(dos_path);
  }
  // The renames are durable as they are made.
  bool sync_directory(std::string_view) override { return true; }
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WITHOUT_GROUP_COMMIT_H_
