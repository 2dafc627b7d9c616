#include "base/error_log.h"

#include <cstdint>
#include <string>

#include "base/run_context.h"

namespace prtupg {

void log_error(RunContext& context, int code, std::string_view text) {
  FileMode remembered = context.default_file_mode;
  context.default_file_mode = FileMode::kText;
  ErrorLog& log = context.log;
  if (!log.log_opened) {
    log.log_file =
        context.platform.open_file("DRVERR.LST", OpenMode::kWrite, context.default_file_mode);
    log.log_opened = true;
    if (!log.log_file) {
      context.reports.send(context.platform, "the log DRVERR.LST cannot be written: " +
                                                 failure_cause(context.platform, "DRVERR.LST"));
    }
  }
  if (log.log_file) {
    // The number is a 16-bit signed value, as the log has always held it.
    std::string line(text);
    line += " : ";
    line += std::to_string(static_cast<int16_t>(code));
    line += '\n';
    // Each line is written out at once, so the log is complete whenever the
    // run ends.
    if (log.log_file->write(line)) log.log_file->flush();
  }
  context.default_file_mode = remembered;
}

}  // namespace prtupg
