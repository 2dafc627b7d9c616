// Not built yet: support-file access.
#include "diskettes/support_file.h"

#include "run/run_state.h"

namespace prtupg {

uint16_t file_stamp(DosDateTime date_time) {
  return static_cast<uint16_t>(date_time.time + date_time.date);
}

std::unique_ptr<Stream> open_support_file(Run& run, std::string_view name,
                                          std::string_view extension) {
  std::string path = run.driver_dir_path + "\\" + std::string(name) + std::string(extension);
  return run.platform.open_file(path, OpenMode::kReadUpdate, run.default_file_mode);
}

}  // namespace prtupg
