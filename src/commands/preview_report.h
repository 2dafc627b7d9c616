// What a preview found the upgrade would do, and its forms: plain text, a
// summary of one line per outcome, and one JSON object.
#ifndef PRTUPG_COMMANDS_PREVIEW_REPORT_H_
#define PRTUPG_COMMANDS_PREVIEW_REPORT_H_

#include <optional>
#include <string>
#include <vector>

namespace prtupg {

// A string of a driver's main section that the conversion changes. Values
// are the texts between their quotes; nullopt: the driver had none.
struct StringChange {
  std::string keyword;
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
};

// One font of a driver, by its font string (FS), in the order the driver
// is written.
struct FontChange {
  std::optional<std::string> old_name;
  std::optional<std::string> new_name;  // nullopt: no replacement, the font stays as read
};

struct DriverPreview {
  std::string name;                    // as the directory search gives it
  std::optional<int> code;             // its outcome; nullopt: the run ends before it
  bool ended_run = false;              // its code ends the whole run
  std::optional<std::string> printer;  // MFG and MOD as looked up (once read)
  std::optional<std::string> model;
  bool second_pass = false;
  std::vector<StringChange> strings;
  std::vector<FontChange> fonts;
  // The name of the file that holds the driver when the run has ended: its
  // converted file (NAME.DRV), or the driver as the run left it (NAME.OLD,
  // or NAME.DRV where the rename failed); nullopt when none does, because
  // a file unpacked from a diskette replaced it.
  std::optional<std::string> ends_as;
};

// A support file that would be fetched from a diskette.
struct FetchPreview {
  std::string file;      // "PRINTER.MFG"
  bool stale = false;    // present with another stamp (else missing)
  std::string diskette;  // the label the prompt would ask for
  std::string archive;   // its archive
  // "unpacked", "diskette not in drive", "extractor failed",
  // "extractor not started"
  std::string outcome;
  std::vector<std::string> unpacked;  // what the archive gave
};

struct PreviewReport {
  std::string driver_directory;  // "C:\QUILLDIR"
  std::string diskette_drive;    // "A:"
  std::vector<DriverPreview> drivers;
  std::vector<FetchPreview> fetches;
  std::vector<std::string> old_drivers;  // the names that end as .OLD
  std::optional<int> run_code;           // nullopt when the run never began
  int exit_status = 0;
  std::vector<std::string> notes;  // what the run reported beside the screen
};

// The version of the JSON form's members: it goes up whenever a member
// changes its meaning or goes away (members added keep it).
inline constexpr int kPreviewJsonVersion = 1;

std::string format_preview_text(const PreviewReport& report);
// The drivers as one line per outcome (its code, or not reached), with
// their number and first names, instead of a block each.
std::string format_preview_summary(const PreviewReport& report);
std::string format_preview_json(const PreviewReport& report);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_PREVIEW_REPORT_H_
