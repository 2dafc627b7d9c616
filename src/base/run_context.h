// What every layer of a run shares: the platform, the memory budget, the
// console, the error log and the end of the run, with the settings that
// start-up fixes and the flags that the layers set for the end of the run.
#ifndef PRTUPG_BASE_RUN_CONTEXT_H_
#define PRTUPG_BASE_RUN_CONTEXT_H_

#include <string>

#include "base/end_of_run.h"
#include "base/error_log.h"
#include "base/memory_guard.h"
#include "base/reports.h"
#include "console/console.h"
#include "platform/platform.h"

namespace prtupg {

struct RunContext {
  explicit RunContext(Platform& p) : platform(p), memory(end_of_run), console(p) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Platform& platform;
  EndOfRun end_of_run;
  MemoryBudget memory;  // outlives every block: the states of the layers come after
  Console console;
  ErrorLog log;
  Reports reports;

  std::string driver_dir_path = "x:\\QUILLDIR";  // hard-disk letter + ":\QUILLDIR"
  std::string diskette_root = "x:\\";            // diskette letter + ":\"
  FileMode default_file_mode = FileMode::kText;

  // Set when a converted driver could not be written completely, or the
  // extractor ran out of disk space.
  bool disk_write_failed = false;
};

}  // namespace prtupg

#endif  // PRTUPG_BASE_RUN_CONTEXT_H_
