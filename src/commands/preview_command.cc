// prtupg --preview [--json|--summary] D: S: runs the whole upgrade in a copy-on-write
// view of the drives and reports what it did there.
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/preview_collector.h"
#include "commands/preview_report.h"
#include "platform/view_platform.h"
#include "run/run_state.h"
#include "run/run_upgrade.h"

namespace prtupg {

void run_preview(Platform& platform, const Command& command) {
  ViewPlatform view(platform);
  Run run(view);
  PreviewCollector collector(view);
  run.observer = &collector;
  run.conversion.observer = &collector;
  run.diskettes.observer = &collector;
  // The run ends through the view's process exit: the report is written
  // then, and the preview ends with the exit status the run would have.
  view.on_exit = [&](int status) {
    PreviewReport report =
        collector.report(status, run.driver_dir_path, run.diskette_root.substr(0, 2));
    platform.print_text(command.json      ? format_preview_json(report)
                        : command.summary ? format_preview_summary(report)
                                          : format_preview_text(report));
    return status;
  };
  run_upgrade(
      run, {"prtupg", std::string(1, command.drive) + ":", std::string(1, command.diskette) + ":"});
}

}  // namespace prtupg
