// The run-wide state of one upgrade run. One Run exists per process (tests
// make one per in-process run); every operation receives it.
#ifndef PRTUPG_RUN_RUN_STATE_H_
#define PRTUPG_RUN_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/memory_guard.h"
#include "base/run_context.h"
#include "convert/support_indexes.h"
#include "diskettes/catalogue.h"
#include "platform/platform.h"

namespace prtupg {

struct Run : RunContext {
  // Installs terminate_run as the end of the run.
  explicit Run(Platform& p);

  // Start-up.
  int start_drive = 0;
  std::string start_dir_path;
  bool directory_switched = false;
  std::unique_ptr<Stream> mfg_file;  // PRINTER.MFG, open for the whole run

  // The catalogue.
  std::unique_ptr<DisketteEntry> diskette_list;
  std::unique_ptr<FileEntry> file_list;

  // Set once terminate_run has begun.
  bool terminating = false;

  // Conversion: the manufacturer name read last and the strings of the model
  // section read last (MOD, TBL, CLST, SLST, FF, DOWN; then CART), and the
  // base name of the default font file.
  TextSlot mfg_name;
  std::array<TextSlot, 6> model_strings;
  std::array<int16_t, 1> model_values{};
  std::string default_font_name;

  // Moves on every time the extractor runs, since it may replace files.
  unsigned fetch_generation = 0;
  SupportIndexes indexes;
};

}  // namespace prtupg

#endif  // PRTUPG_RUN_RUN_STATE_H_
