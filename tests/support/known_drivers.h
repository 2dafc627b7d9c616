// The contents each driver of a world may have at any moment of a run, for
// the sweeps that interrupt or starve whole runs: as it was found, as its
// first pass writes it back, as converted. They are learnt from the driver
// directory before the run and from the files the program commits in
// uninterrupted runs.
#ifndef PRTUPG_TESTS_SUPPORT_KNOWN_DRIVERS_H_
#define PRTUPG_TESTS_SUPPORT_KNOWN_DRIVERS_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace prtupg {

inline constexpr const char* kDriverDir = "C:\\QUILLDIR\\";

class KnownDrivers {
 public:
  // Where a driver may stand.
  enum class Places {
    kAnywhere,  // NAME.DRV, NAME.OLD or NAME.$$$: any moment of a run
    kInPlace,   // NAME.DRV or NAME.OLD, nothing left as NAME.$$$: a run's end
  };

  // The drivers (NAME.DRV) of the driver directory as they are now, and
  // their NAME.OLD of an earlier run.
  explicit KnownDrivers(const FakePlatform& platform);
  // Adds the contents a run committed to the drivers' names.
  void learn(const FakePlatform& platform);

  // What a check found wrong: each fault in words, and the drivers lost
  // (present under none of the names with a known content).
  struct Faults {
    std::vector<std::string> problems;
    std::vector<std::string> lost;
  };
  // Checks that every driver stands in one of the places with one of its
  // known contents and that none of its names holds another content (a
  // half-written file).
  Faults check(const FakePlatform& platform, Places places) const;

  size_t size() const { return known_.size(); }

 private:
  std::map<std::string, std::set<std::string>> known_;  // base name -> contents
};

// The base name of a file name: EPSON of EPSON.DRV.
std::string base_name(const std::string& name);

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_KNOWN_DRIVERS_H_
