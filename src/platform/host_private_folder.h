// A private folder of the host (platform.h's PrivateFolder) as every
// system keeps it: its path, the runner of programs in it, the copies put
// there, and the search of its files. The system makes and removes the
// folder and writes into it.
#ifndef PRTUPG_PLATFORM_HOST_PRIVATE_FOLDER_H_
#define PRTUPG_PLATFORM_HOST_PRIVATE_FOLDER_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_path.h"
#include "platform/platform.h"

namespace prtupg {

class HostPrivateFolder : public PrivateFolder {
 public:
  // Runs a program as the platform does, with the folder as its working
  // directory.
  using Runner = std::function<ChildOutcome(std::string_view, const std::vector<ChildArgument>&,
                                            const HostPath& folder)>;

  ChildOutcome run_silenced(std::string_view program,
                            const std::vector<ChildArgument>& argv) override {
    return runner_(program, argv, path_);
  }
  // The folder is looked at afresh each time: the extractor fills it.
  std::vector<std::string> find_files() override;

  const HostPath& path() const { return path_; }

 protected:
  HostPrivateFolder(HostPath path, Runner runner)
      : path_(std::move(path)), runner_(std::move(runner)) {}

  HostPath path_;  // empty until the folder is made
  Runner runner_;
  int copies_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_HOST_PRIVATE_FOLDER_H_
