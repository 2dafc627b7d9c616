#include "support/known_drivers.h"

namespace prtupg {

std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

KnownDrivers::KnownDrivers(const FakePlatform& platform) {
  std::vector<std::string> names = platform.list_files(kDriverDir);
  for (const std::string& name : names) {
    if (name.ends_with(".DRV")) known_[base_name(name)];
  }
  // A NAME.OLD an earlier run left is one more content of NAME.
  for (const std::string& name : names) {
    auto known = known_.find(base_name(name));
    if (known != known_.end() && (name.ends_with(".DRV") || name.ends_with(".OLD"))) {
      known->second.insert(platform.file(kDriverDir + name).value_or(""));
    }
  }
}

void KnownDrivers::learn(const FakePlatform& platform) {
  for (const auto& [key, contents] : platform.commits) {
    auto known = known_.find(base_name(key.substr(key.rfind('\\') + 1)));
    if (known != known_.end()) known->second.insert(contents);
  }
}

KnownDrivers::Faults KnownDrivers::check(const FakePlatform& platform, Places places) const {
  Faults faults;
  for (const auto& [base, contents] : known_) {
    bool present = false;
    for (const char* extension : {".DRV", ".OLD", ".$$$"}) {
      std::optional<std::string> data = platform.file(kDriverDir + base + extension);
      if (!data) continue;
      bool known = contents.count(*data) == 1;
      if (!known) {
        faults.problems.push_back(base + extension + " holds an unknown content:\n" + *data);
      }
      if (places == Places::kInPlace && std::string(extension) == ".$$$") {
        faults.problems.push_back(base + ".$$$ left");
      } else {
        present = present || known;
      }
    }
    if (!present) {
      faults.problems.push_back("driver " + base + " lost");
      faults.lost.push_back(base);
    }
  }
  return faults;
}

}  // namespace prtupg
