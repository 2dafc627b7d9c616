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
  // The support files fetched, in order: each with the archive it came from
  // ("A:DISK1.ARC") and the files that archive holds, which the extractor
  // wrote.
  struct Fetched {
    std::string file;
    std::string archive;
    std::vector<std::string> written;
  };
  std::vector<Fetched> fetched;
  // The files of the archive unpacked last.
  std::vector<std::string> last_unpacked;
  // Told of every fetch, when set.
  FetchObserver* observer = nullptr;
};

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_DISKETTES_H_
