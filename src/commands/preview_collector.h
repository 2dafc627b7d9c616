// Watches an upgrade run in a copy-on-write view and gathers its report:
// each driver's outcome, printer, changed strings and fonts, the fetches,
// and what the run leaves in the view.
#ifndef PRTUPG_COMMANDS_PREVIEW_COLLECTOR_H_
#define PRTUPG_COMMANDS_PREVIEW_COLLECTOR_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "commands/preview_report.h"
#include "convert/conversion_observer.h"
#include "diskettes/fetch_observer.h"
#include "platform/view_platform.h"
#include "run/run_observer.h"

namespace prtupg {

class PreviewCollector final : public RunObserver, public ConversionObserver, public FetchObserver {
 public:
  explicit PreviewCollector(ViewPlatform& view) : view_(view) {}

  // The report of the run that ended with the exit status, the driver
  // directory and the diskette drive being those of the run.
  PreviewReport report(int exit_status, const std::string& driver_directory,
                       const std::string& diskette_drive);

  // RunObserver.
  void drivers_found(const std::vector<std::string>& names) override;
  void driver_started(std::string_view name) override;
  void driver_finished(std::string_view name, StatusCode code) override;
  void run_ending(StatusCode code) override;

  // ConversionObserver.
  void driver_read(const DriverRecord& record, bool first_pass) override;
  void printer_looked_up(const DriverRecord& record, bool found) override;
  void model_copied(const DriverRecord& record) override;
  void fonts_matched(const DriverRecord& record, bool first_pass) override;

  // FetchObserver.
  void fetch_started(const FileEntry& entry, bool stale) override;
  void fetch_finished(const FileEntry& entry, StatusCode result) override;

 private:
  using Strings = std::array<std::optional<std::string>, 7>;  // driver_string_keywords

  // One font of the first pass, in the order the first pass writes it.
  struct FirstPassFont {
    std::optional<std::string> original;  // its FS as read
    std::optional<std::string> written;   // its FS as the first pass writes it
    bool replaced = false;
  };

  struct Watched {
    DriverPreview preview;
    // The file that holds the driver: the one found, the run's rewrite of
    // it, or its converted file; null once an unpacked file replaced it.
    std::shared_ptr<const ViewFile> file;
    Strings original;  // as the first pass read them
    Strings final_strings;
    std::vector<FirstPassFont> first_pass_fonts;
    std::vector<FontChange> fonts;
  };

  // The driver being converted; null between drivers.
  Watched* current();
  void finish_current(StatusCode code, bool ended_run);

  ViewPlatform& view_;
  std::vector<Watched> drivers_;
  std::optional<size_t> current_;
  size_t next_ = 0;  // where the next driver is looked for
  std::optional<int> run_code_;
  std::vector<FetchPreview> fetches_;
  size_t extractions_seen_ = 0;
};

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_PREVIEW_COLLECTOR_H_
