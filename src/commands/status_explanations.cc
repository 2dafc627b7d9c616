#include "commands/status_explanations.h"

#include <array>
#include <utility>

#include "commands/text_wrap.h"

namespace prtupg {

namespace {

constexpr std::string_view kMemoryCause =
    "The records, texts and font lists the run holds came within 4096 bytes of the memory "
    "budget of 480,000 bytes: a driver or font file with very many fonts or very long "
    "strings.";
constexpr std::string_view kMemoryRemedy =
    "prtupg --explain D: shows the memory figures of the log (in the budget's 16-byte "
    "units). Split the font file or the driver into smaller ones, or convert the large "
    "driver on its own.";

constexpr std::string_view kEndsRunText =
    "The run ends at once: this driver and every driver not yet converted stand as NAME.OLD "
    "afterwards; the drivers converted before it are in place.";
constexpr std::string_view kRestoreText =
    "Then bring the drivers back with prtupg --restore D: and run the upgrade again.";

constexpr std::array kStatusCodes = {
    StatusExplanation{
        0, kGoesOn, "success",
        "The driver was converted, or the run completed: every driver the run reached "
        "was handled.",
        "", "Nothing."},
    StatusExplanation{
        -1, kGoesOn, "a driver could not be rewritten in place (or: quit at the diskette prompt)",
        "In DRVERR.LST: a driver some of whose fonts found no replacement is written back "
        "over its own NAME.DRV before its second pass, and that write or its close failed; "
        "the driver keeps its previous contents and stands as NAME.OLD after the run. The "
        "same number is what answering X at the diskette retry prompt gives inside the "
        "program; that one is never logged (the support file then counts as not "
        "obtainable).",
        "The disk is full, the driver file is read-only, or the disk reported an error.",
        "Make room on the disk or make the file writable, rename NAME.OLD back to NAME.DRV "
        "(prtupg --restore D:) and run the upgrade again."},
    StatusExplanation{
        -3, kEndsRun, "a driver has no table string (TBL)",
        "The driver's main section holds no S-TBL line.",
        "A damaged driver, or a file that is not a driver but carries the extension .DRV.",
        "Add the driver's S-TBL line, recreate the driver with the word processor, or move "
        "the file out of \\QUILLDIR."},
    StatusExplanation{
        -11, kEndsRun, "a symbol-set section of a driver holds no known keyword",
        "The section after the driver's main section is read as a symbol set and holds "
        "none of S-TSN, V-TSI, V-TSA, V-TSC; a driver without symbol sets gets this too, "
        "as its first font is read in their place.",
        "A damaged or hand-edited driver.",
        "Recreate the driver with the word processor, or move it out of \\QUILLDIR."},
    StatusExplanation{
        -16, kEndsRun, "a driver file cannot be opened",
        "A driver the directory search found could not be opened for reading.",
        "The file is not readable (its permissions), or it was removed while the run went on.",
        "Make the driver readable."},
    StatusExplanation{
        -17, kEndsRun, "a driver has nothing after its main section",
        "The driver's main section ends at an END line or at the end of the file: it has "
        "no symbol sets and no fonts.",
        "A truncated driver.", "Recreate the driver with the word processor."},
    StatusExplanation{
        -18, kEndsRun, "a driver's main section holds no known keyword",
        "The first section of the file holds none of the driver keywords (S-MFG, S-MOD, "
        "S-TBL, ...).",
        "A file that is not a printer driver but carries the extension .DRV.",
        "Move the file out of \\QUILLDIR or give it another extension."},
    StatusExplanation{-32, kEndsRun, "no memory for a driver's symbol set",
                      "The memory guard refused the block for a symbol-set section.", kMemoryCause,
                      kMemoryRemedy},
    StatusExplanation{
        -33, kGoesOn, "no memory for a font",
        "The memory guard refused the block for a font, of the driver (the run ends) or of "
        "a font file a font-name list names (only that driver fails and is logged).",
        kMemoryCause, kMemoryRemedy},
    StatusExplanation{-34, kEndsRun, "no memory for a driver's font group",
                      "The memory guard refused the block for a group of fonts of one typeface.",
                      kMemoryCause, kMemoryRemedy},
    StatusExplanation{
        -98, kGoesOn, "the catalogue PRTUPG.001 is missing",
        "The diskette catalogue could not be opened, so the run ended before it entered "
        "\\QUILLDIR; nothing was renamed. The log is in the directory the program was "
        "started in.",
        "PRTUPG.001 is not beside the program file (when the program lies on a drive), or "
        "not in the current directory of the diskette drive (otherwise).",
        "Copy PRTUPG.001 from the distribution diskette to where the program looks for it "
        "and start over."},
    StatusExplanation{
        -104, kGoesOn, "no drivers in \\QUILLDIR",
        "The directory search found no *.DRV file in the driver directory, or the directory "
        "could not be entered.",
        "A wrong hard-disk letter, a drive folder that does not hold QUILLDIR, or a run that "
        "stopped early last time: it leaves every driver it did not convert as NAME.OLD.",
        "Check the drive letter and its folder (DOSDRIVE_X or the folder X). After an early "
        "stop, prtupg --restore D: brings the drivers back as NAME.DRV."},
    StatusExplanation{
        -105, kEndsRun, "no memory for the driver record",
        "The memory guard refused the one record the run converts drivers in, before the "
        "first driver.",
        kMemoryCause, kMemoryRemedy},
    StatusExplanation{
        -107, kGoesOn, "a font file named by a font-name list cannot be had",
        "A font's source name led, through a font-name list, to a font file (NAME.FFF) that "
        "is neither in \\QUILLDIR nor obtainable from the diskettes. Only this driver fails; "
        "it stands as NAME.OLD after the run.",
        "The font file is missing and the catalogue does not list it, its diskette was not "
        "inserted, or the extractor failed (missing from PATH, a damaged archive).",
        "prtupg --check D: A: names the missing file. Install it, or make pkxarc available "
        "and insert the diskette when asked, then restore and run again."},
    StatusExplanation{
        -109, kEndsRun, "the driver's CLST font-name list cannot be had",
        "The font-name list (NAME.LST) the model's S-CLST names is neither in \\QUILLDIR "
        "nor obtainable from the diskettes.",
        "The list is missing and the catalogue does not list it, its diskette was not "
        "inserted, or the extractor failed.",
        "prtupg --check D: A: names the file. Install it or fetch it from its diskette."},
    StatusExplanation{
        -110, kEndsRun, "the driver's SLST font-name list cannot be had",
        "The font-name list (NAME.LST) the model's S-SLST names is neither in \\QUILLDIR "
        "nor obtainable from the diskettes.",
        "The list is missing and the catalogue does not list it, its diskette was not "
        "inserted, or the extractor failed (for instance pkxarc missing from PATH).",
        "prtupg --check D: A: names the file. Install it or fetch it from its diskette."},
    StatusExplanation{
        -111, kEndsRun, "the driver's default font file cannot be loaded",
        "The font file the driver's S-FF names (after the model's was copied in) is missing "
        "and not obtainable, or holds a section without a known keyword.",
        "A missing or damaged font file, or one whose diskette was not inserted.",
        "prtupg --check D: A: names the file and its faults. Install a good copy."},
    StatusExplanation{-112, kGoesOn, "the catalogue has no end line",
                      "PRTUPG.001 ended without its END line, so the run ended before it entered "
                      "\\QUILLDIR; nothing was renamed.",
                      "A truncated or damaged catalogue.",
                      "Copy PRTUPG.001 again from the distribution diskette."},
    StatusExplanation{
        -114, kGoesOn, "a font needs a font-name list that the driver does not name",
        "A font has a source name (S-SRCN), but the driver names no CLST list (for a font "
        "without S-SRCF) or no SLST list (for a font with one). Only this driver fails; it "
        "stands as NAME.OLD after the run.",
        "The printer's model in PRINTER.MFG names no such list, or the driver's fonts come "
        "from another printer.",
        "Recreate the driver for its printer with the word processor."},
    StatusExplanation{
        -115, kGoesOn, "no memory for a copied name",
        "The memory guard refused the copy of a canonical manufacturer, model or cartridge "
        "name (only this driver fails), or of a font string (the run ends).",
        kMemoryCause, kMemoryRemedy},
    StatusExplanation{
        -116, kGoesOn, "a font's source name is not in its font-name list",
        "The font's cartridge or soft-font source (S-SRCN) stands in no section of the "
        "list it is looked up in. The two log lines before the driver's, \"Font name "
        "failure on\" and the quoted name, tell which source. Only this driver fails; it "
        "stands as NAME.OLD after the run.",
        "A cartridge or soft-font set that the current revision no longer supplies, or a "
        "list that ends early (a section ending at a # line ends the search).",
        "Recreate the driver without that source, or install the list of the current "
        "revision; prtupg --check D: shows where a list's search ends."},
    StatusExplanation{
        -117, kGoesOn, "no candidate font (not a failure)",
        "A font of the driver found no replacement among the new fonts; the driver is "
        "written back in place and converted a second time. The code is never logged.",
        "No new font has the font's orientation and character set.",
        "Nothing; prtupg --preview D: A: shows which fonts keep their old names."},
    StatusExplanation{-118, kEndsRun, "memory ran short",
                      "An allocation would have left less than 4096 bytes of the memory budget.",
                      kMemoryCause, kMemoryRemedy},
    StatusExplanation{
        -120, kGoesOn, "a converted driver cannot be created",
        "The file NAME.$$$ for the converted driver could not be created. Only this driver "
        "fails; it stands as NAME.OLD after the run.",
        "\\QUILLDIR is not writable, or a folder carries the name NAME.$$$.",
        "Make the directory writable or remove what stands in the way, then restore and run "
        "again."},
    StatusExplanation{
        -121, kEndsRun, "PRINTER.MFG cannot be had",
        "The manufacturers file is neither in \\QUILLDIR (readable and writable) nor "
        "obtainable from the diskettes.",
        "A missing or read-only PRINTER.MFG, a stale one whose diskette was not inserted, "
        "or an extractor that failed.",
        "prtupg --check D: A: says which. Install a current PRINTER.MFG or fetch it from its "
        "diskette."},
    StatusExplanation{
        -122, kGoesOn, "the printer's model is not in PRINTER.MFG",
        "No model section of PRINTER.MFG has the driver's S-MOD within a manufacturer "
        "block of its S-MFG; names are compared exactly, quotes and case included, after "
        "the known variants were renamed. Only this driver fails; it stands as NAME.OLD "
        "after the run.",
        "A printer the current revision no longer supports, a name spelled differently "
        "(case, blanks), or an old PRINTER.MFG.",
        "prtupg --check D: lists the drivers whose printer is missing. Choose a supported "
        "printer and create a new driver with the word processor."},
    StatusExplanation{
        -123, kGoesOn, "no memory for a model string",
        "The memory guard refused the copy of one of the model's strings (TBL, CLST, SLST, "
        "FF, DOWN). Only this driver fails.",
        kMemoryCause, kMemoryRemedy},
    StatusExplanation{
        -124, kGoesOn, "a section holds no known keyword",
        "A font section of a driver (the run ends, as for the driver's other faults) or of "
        "a font file holds no known keyword. In a font file a font-name list names, only "
        "that driver fails; in the default font file the run ends with -111. In PRINTER.MFG "
        "and the font-name lists such a section ends the search.",
        "Two marker lines in a row, a marker line just before END, or a damaged file.",
        "prtupg --check D: shows the line. Repair or replace the file; after a run that "
        "ended, bring the drivers back with prtupg --restore D: and run the upgrade again."},
    StatusExplanation{
        -125, kGoesOn, "the extractor failed",
        "pkxarc could not be started or ended with a non-zero status (7: the disk is full); "
        "the support file it was to unpack counts as not obtainable. The code itself is "
        "never logged: the driver or run fails with the code of the missing file.",
        "pkxarc is not on PATH, the archive is damaged, or the disk is full.",
        "Put pkxarc on PATH (the program looks for it nowhere else), replace a damaged "
        "archive, make room on the disk."},
    StatusExplanation{
        -129, kGoesOn, "the disk filled while a converted driver was written",
        "The converted driver NAME.$$$ could not be written completely. The run stops at "
        "once; this driver and every driver not yet converted stand as NAME.OLD, and the "
        "screen recommends making room.",
        "Not enough free space on the hard disk for the converted drivers.",
        "Make room on the disk, bring the drivers back with prtupg --restore D: and run "
        "the upgrade again."},
    StatusExplanation{-999, kEndsRun, "a memory block that was never obtained was released",
                      "An internal fault of the program.",
                      "A fault in the program, not in your files.",
                      "Report it with the drivers that show it."},
    StatusExplanation{-9998, kEndsRun, "the null device cannot be opened",
                      "The extractor's output could not be sent to the null device before it ran.",
                      "/dev/null is missing or not accessible (a broken container or chroot).",
                      "Repair /dev/null."},
};

constexpr std::string_view kSignalMeaning =
    "A signal ended the run (128 and the signal's number). The terminal was put back and the "
    "files being written were removed: every driver is complete, as NAME.DRV, NAME.$$$ "
    "(converted, not yet in place) or NAME.OLD. Standard error said what stood where.";
constexpr std::string_view kSignalRemedy =
    "Run the same command again: it completes the work. When the drivers had their final "
    "names already, prtupg --restore D: puts back those kept as NAME.OLD.";

constexpr std::array kExitStatuses = {
    StatusExplanation{
        0, kGoesOn, "the upgrade completed",
        "The run's code was 0 and STANDARD.DRV is present in \\QUILLDIR after the run.", "",
        "Nothing."},
    StatusExplanation{
        1, kGoesOn, "a command found something, or did not do all it was asked",
        "From --restore: the answer was N, a rename failed or a NAME.OLD stayed. From "
        "--explain: the number is not a status code or exit status of the program, or the log "
        "cannot be read. From --check: it found an error (with --strict, a warning too). The "
        "upgrade itself never ends with 1; the status code -1 is another thing (prtupg "
        "--explain -1).",
        "", "The command's report and standard error say which."},
    StatusExplanation{
        2, kGoesOn, "the upgrade failed, or STANDARD.DRV is absent",
        "The run ended with a failure code, or STANDARD.DRV is not in \\QUILLDIR after the "
        "run, or another run was upgrading the same directory (nothing was changed).",
        "The code in DRVERR.LST's MYEXIT line says which.",
        "prtupg --explain D: explains the log line by line."},
    StatusExplanation{129, kGoesOn, "ended by SIGHUP", kSignalMeaning,
                      "The terminal or the session the program ran in was closed.", kSignalRemedy},
    StatusExplanation{130, kGoesOn, "ended by Ctrl-C (SIGINT)", kSignalMeaning,
                      "Ctrl-C was pressed.", kSignalRemedy},
    StatusExplanation{143, kGoesOn, "ended by SIGTERM", kSignalMeaning,
                      "kill, a service manager or a shutdown ended the program.", kSignalRemedy},
    StatusExplanation{
        255, kGoesOn, "the command line is wrong",
        "Fewer than two drive designators were given, one does not begin with a letter, an "
        "option is unknown, or a command was given wrongly; nothing was read or written.",
        "",
        "Name the hard disk and the diskette drive, for example prtupg C: A:; prtupg --help "
        "shows the commands."},
};

const StatusExplanation* find_in(std::span<const StatusExplanation> table, int code) {
  for (const StatusExplanation& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const StatusExplanation> status_explanations() { return kStatusCodes; }
std::span<const StatusExplanation> exit_status_explanations() { return kExitStatuses; }

const StatusExplanation* find_status_explanation(int code) { return find_in(kStatusCodes, code); }
const StatusExplanation* find_exit_status_explanation(int status) {
  return find_in(kExitStatuses, status);
}

std::string format_explanation(const StatusExplanation& explanation, std::string_view kind) {
  std::string out = std::string(kind) + " " + std::to_string(explanation.code) + ": " +
                    std::string(explanation.summary) + "\n";
  bool ends_run = explanation.effect == RunEffect::kEndsRun;
  const std::pair<std::string_view, std::string> parts[] = {
      {"What it means", std::string(explanation.meaning) +
                            (ends_run ? " " + std::string(kEndsRunText) : std::string())},
      {"Usual cause", std::string(explanation.cause)},
      {"What to do", std::string(explanation.remedy) +
                         (ends_run ? " " + std::string(kRestoreText) : std::string())},
  };
  for (const auto& [heading, text] : parts) {
    if (text.empty()) continue;
    out += std::string(heading) + ":\n";
    append_wrapped(out, text, 2, 76);
  }
  return out;
}

}  // namespace prtupg
