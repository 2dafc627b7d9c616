// The error log DRVERR.LST: one line "label : number" per call, in the
// current directory at the time of the first call of the run.
#ifndef PRTUPG_BASE_ERROR_LOG_H_
#define PRTUPG_BASE_ERROR_LOG_H_

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

struct RunContext;

struct ErrorLog {
  std::unique_ptr<Stream> log_file;  // null when DRVERR.LST could not be created
  bool log_opened = false;           // the one attempt to create it was made
};

// Appends "%s : %d\n" with the text and the code, in text mode (CR LF). The
// first call of the run creates or empties DRVERR.LST, having first kept a
// DRVERR.LST left by an earlier run as DRVERR.BAK; when the log cannot be
// created the lines are dropped and the run goes on.
void log_error(RunContext& context, int code, std::string_view text);

}  // namespace prtupg

#endif  // PRTUPG_BASE_ERROR_LOG_H_
