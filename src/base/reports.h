// What the run says beside the screen, on standard error: one line
// "prtupg: ..." for each failure, naming the host file and the system's
// reason, so that a run whose screen nobody sees still tells what went
// wrong. The screen's own texts are untouched by it.
#ifndef PRTUPG_BASE_REPORTS_H_
#define PRTUPG_BASE_REPORTS_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

class Reports {
 public:
  // Writes "prtupg: " and the text, once: the same line again (a font file
  // missing for every driver that names it) is left out.
  void send(Platform& platform, std::string_view text);

 private:
  std::set<std::string, std::less<>> sent_;
};

// Why an operation on the DOS path failed: the platform's latest failure
// and where the path's drive leads ("open /w/C/QUILLDIR/X.FFF: No such
// file or directory; drive C: is /w/C (./C)"), or, for a drive that is not
// ready, that alone.
std::string failure_cause(Platform& platform, std::string_view dos_path);

}  // namespace prtupg

#endif  // PRTUPG_BASE_REPORTS_H_
