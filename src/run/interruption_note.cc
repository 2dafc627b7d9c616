#include "run/interruption_note.h"

#include <string>

#include "run/run_state.h"

namespace prtupg {

void prepare_interruption_note(Run& run, RunStage stage) {
  Platform& platform = run.platform;
  std::string drive = run.driver_dir_path.substr(0, 2);
  int hard_disk = static_cast<unsigned char>(run.driver_dir_path[0]) - 'A';
  std::string folder = platform.drive_mapping(hard_disk).current_folder;
  std::string again = "prtupg: the same command again completes the work: prtupg " + drive + " " +
                      run.diskette_root.substr(0, 2) + "\n";
  std::string note;
  switch (stage) {
    case RunStage::kConverting:
      note = "prtupg: interrupted while converting: in " + folder +
             " each driver is complete, as NAME.DRV (not yet converted) or NAME.$$$ (converted)\n" +
             again;
      break;
    case RunStage::kExchanging:
      note = "prtupg: interrupted while the drivers took their names: in " + folder +
             " each is complete, as NAME.DRV, NAME.$$$ (converted) or NAME.OLD (not converted)\n" +
             again;
      break;
    case RunStage::kExchanged: {
      size_t kept = run.results.exchange.kept_as_old.size();
      note = "prtupg: interrupted after the drivers took their names: in " + folder +
             " the converted ones stand as NAME.DRV";
      if (kept == 0) {
        note += "\n";
      } else {
        note += ", " + std::to_string(kept) + (kept == 1 ? " driver" : " drivers") +
                " not converted as NAME.OLD\nprtupg: to give them back their .DRV names: prtupg "
                "--restore " +
                drive + "\n";
      }
      break;
    }
  }
  platform.set_interruption_note(note);
}

}  // namespace prtupg
