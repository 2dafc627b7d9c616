// The diskettes' part of a run: the catalogue read at start-up, and the
// count of the extractor's runs, which tells the layers above when the
// files of the driver directory may have changed.
#ifndef PRTUPG_DISKETTES_DISKETTES_H_
#define PRTUPG_DISKETTES_DISKETTES_H_

#include <string>
#include <vector>

#include "diskettes/catalogue.h"
#include "diskettes/fetch_observer.h"

namespace prtupg {

struct RunContext;

struct Diskettes {
  explicit Diskettes(RunContext& c) : context(c) {}
  Diskettes(const Diskettes&) = delete;
  Diskettes& operator=(const Diskettes&) = delete;

  RunContext& context;
  Catalogue catalogue;
  // Moves on every time the extractor runs, since it may replace files.
  unsigned fetch_generation = 0;
  // The support files fetched, each as "NAME.EXT from A:\ARCHIVE", in order.
  std::vector<std::string> fetched;
  // Told of every fetch, when set.
  FetchObserver* observer = nullptr;
};

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_DISKETTES_H_
