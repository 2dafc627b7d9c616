// What the support-file access tells a watcher of it: each fetch of a
// support file from its diskette and how it ended.
#ifndef PRTUPG_DISKETTES_FETCH_OBSERVER_H_
#define PRTUPG_DISKETTES_FETCH_OBSERVER_H_

#include "base/status_codes.h"
#include "diskettes/catalogue.h"

namespace prtupg {

class FetchObserver {
 public:
  virtual ~FetchObserver() = default;

  // The file is missing (or cannot be updated), or stale by its stamp, and
  // its diskette's archive is to be unpacked.
  virtual void fetch_started(const FileEntry& entry, bool stale) = 0;
  // 0 when the archive was unpacked, -1 when the diskette was not given
  // (the retry prompt was quit), -125 when the extractor failed.
  virtual void fetch_finished(const FileEntry& entry, StatusCode result) = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_DISKETTES_FETCH_OBSERVER_H_
