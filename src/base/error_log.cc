#include "base/error_log.h"

#include <cstdint>
#include <string>

#include "base/run_context.h"
#include "platform/stream_text.h"

namespace prtupg {

namespace {

// A log left by an earlier run is kept as DRVERR.BAK before the first line
// of this run empties it, so that the reasons of that run survive one run
// more: written whole under a temporary name and renamed over an earlier
// DRVERR.BAK in one step. When that cannot be done the run goes on.
void keep_previous_log(Platform& platform) {
  std::unique_ptr<Stream> previous =
      platform.open_file("DRVERR.LST", OpenMode::kRead, FileMode::kBinary);
  if (!previous) return;
  std::string contents = read_rest(*previous);
  previous->close_after_reading();
  std::unique_ptr<ReplacementFile> backup = platform.create_replacement("DRVERR.BAK", "DRVERR.LST");
  // The backup must stand before the log is emptied: it is committed at
  // once, not with the batch of the drivers.
  // The backup is kept where it can be; the log is started all the same.
  if (backup && backup->write(contents)) (void)backup->commit_now();
}

}  // namespace

void log_error(RunContext& context, int code, std::string_view text) {
  FileMode remembered = context.default_file_mode;
  context.default_file_mode = FileMode::kText;
  ErrorLog& log = context.log;
  if (!log.log_opened) {
    keep_previous_log(context.platform);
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
    if (log.log_file->write(line)) (void)log.log_file->flush();
  }
  context.default_file_mode = remembered;
}

}  // namespace prtupg
