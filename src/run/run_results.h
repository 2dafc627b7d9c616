// What a run did to the drivers, kept for the closing summary on standard
// error: the drivers found and how far the loop got, the codes of those
// not converted, and what the exchange at the end really renamed.
#ifndef PRTUPG_RUN_RUN_RESULTS_H_
#define PRTUPG_RUN_RUN_RESULTS_H_

#include <string>
#include <utility>
#include <vector>

#include "base/status_codes.h"

namespace prtupg {

struct DriverResults {
  std::vector<std::string> drivers;  // the *.DRV files the loop visits, in order
  size_t reached = 0;                // how many were handed to the conversion
  bool loop_finished = false;        // every driver was tried
  size_t converted = 0;
  std::vector<std::pair<std::string, StatusCode>> failed;  // logged, in order
};

struct ExchangeResults {
  std::vector<std::string> kept_as_old;  // NAME.OLD files the exchange made
  std::vector<std::string> not_renamed;  // NAME.DRV files that stayed as they were
  std::vector<std::string> not_placed;   // converted NAME.$$$ files that stayed
  std::string first_failure;             // why the first of those renames failed
};

struct RunResults {
  DriverResults drivers;
  ExchangeResults exchange;
};

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_RESULTS_H_
