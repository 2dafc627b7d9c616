// prtupg --check D: [S:] reads the catalogue, PRINTER.MFG, and the name
// lists and font files the drivers refer to, as the run would, and reports
// what the readers pass over, the support files the run would have to
// fetch or cannot have, names refused as unsafe, and the drivers whose
// printer PRINTER.MFG does not hold. Nothing is written.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/run_context.h"
#include "commands/check_findings.h"
#include "commands/commands.h"
#include "commands/status_explanations.h"
#include "commands/support_scan.h"
#include "convert/canonical_names.h"
#include "diskettes/catalogue.h"
#include "diskettes/support_file.h"
#include "platform/dos_names.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

std::string hex_stamp(uint16_t stamp) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", stamp);
  return text;
}

std::string quoted_name(const TextSlot& slot) {
  return slot ? std::string(extract_quoted(slot->view())) : std::string();
}

std::string code_text(StatusCode code) {
  const StatusExplanation* explanation = find_status_explanation(code);
  return std::to_string(code) + (explanation ? " (" + std::string(explanation->summary) + ")" : "");
}

// A file the run needs for all drivers: without it the run ends.
Consequence run_ends(std::string_view why, StatusCode code) {
  return {Severity::kError, std::string(why) + "the run would end with " + std::to_string(code)};
}
// A file one driver needs: without it that driver fails and the run goes on.
Consequence driver_fails(std::string_view why, const std::string& driver, StatusCode code) {
  return {Severity::kWarning,
          std::string(why) + driver + " would fail with " + std::to_string(code)};
}

// "1991-06-01 12:00:02"
std::string date_time_text(DosDateTime stamp) {
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (stamp.date >> 9),
                (stamp.date >> 5) & 15, stamp.date & 31, stamp.time >> 11, (stamp.time >> 5) & 63,
                (stamp.time & 31) * 2);
  return text;
}

// The catalogue's stamp (a date word plus a time word) read as a time on
// the file's date, where it is one.
std::string stamp_on_date(uint16_t stamp, uint16_t date) {
  uint16_t time = static_cast<uint16_t>(stamp - date);
  if ((time >> 11) > 23 || ((time >> 5) & 63) > 59 || (time & 31) > 29) return "";
  return ", as " + date_time_text({time, date}).substr(11) + " on that date";
}

class Check {
 public:
  Check(Platform& platform, const Command& command);
  int run();

 private:
  void check_catalogue();
  // The support file as the run would open it: its stream when the run
  // would read the installed copy, null when it would fetch it or cannot
  // have it (the consequence says what the run does then).
  std::unique_ptr<Stream> open_support(const std::string& key, const Consequence& consequence);
  // Where the run would fetch the entry's file from; false when that
  // cannot work.
  bool fetch_source(const FileEntry& entry, std::string& source);
  const ScannedList* name_list(const std::string& base, const Consequence& consequence);
  // `consequence` tells what the run does when the font file cannot be
  // had, `unloadable` when it can be had but not loaded.
  void font_file(const std::string& base, const Consequence& consequence,
                 const Consequence& unloadable);
  void check_driver(const std::string& name);
  void check_fonts(const std::string& path, const DriverRecord& record,
                   const std::array<TextSlot, 7>& strings);
  [[noreturn]] void out_of_memory(StatusCode code);
  int finish();

  Platform& platform_;
  Command command_;
  RunContext context_;
  Catalogue catalogue_;
  // Set once the path is settled, before the file is opened, so finish() can name a catalogue that
  // could not be opened.
  std::optional<std::string> catalogue_path_;
  Findings findings_;
  std::string directory_;
  // While this is nullopt, check_driver() reads a driver but does not follow its references.
  std::optional<std::vector<ScannedModel>> models_;
  std::map<std::string, std::optional<ScannedList>> lists_;  // by base name; nullopt: not read
  std::set<std::string> font_files_;
  std::string reading_;  // the file being read, for a shortage of memory
};

// The default paths begin with the letter x, which the command's drive replaces: drive C turns
// x:\QUILLDIR into C:\QUILLDIR, and directory_ is copied only after that. A diskette of 0 means
// none was given and leaves diskette_root as it is. The handler is installed before anything is
// read, so that a shortage of memory reaches out_of_memory().
Check::Check(Platform& platform, const Command& command)
    : platform_(platform), command_(command), context_(platform) {
  context_.end_of_run.install([this](StatusCode code) { out_of_memory(code); });
  context_.memory.start(platform.initial_free_memory());
  context_.default_file_mode = FileMode::kBinary;
  context_.driver_dir_path[0] = command.drive;
  if (command.diskette != 0) context_.diskette_root[0] = command.diskette;
  directory_ = context_.driver_dir_path;
}

void Check::out_of_memory(StatusCode code) {
  findings_.add(reading_, 0, Severity::kError,
                "memory ran short while reading it: the run would end with " + code_text(code));
  platform_.exit_process(finish());
  std::abort();  // exit_process does not return
}

void Check::check_catalogue() {
  // Without the diskette drive the catalogue is known only when it lies
  // beside the program.
  std::optional<std::string> own_path = platform_.program_path();
  if (command_.diskette == 0 && !(own_path && own_path->size() >= 2 && (*own_path)[1] == ':')) {
    return;
  }
  catalogue_path_ = catalogue_path(platform_, context_.diskette_root);
  reading_ = *catalogue_path_;
  std::unique_ptr<Stream> file =
      platform_.open_file(*catalogue_path_, OpenMode::kRead, FileMode::kBinary);
  if (!file) {
    findings_.add(*catalogue_path_, 0, Severity::kError,
                  "cannot be opened: the run would end with -98");
    return;
  }
  scan_catalogue(*file, *catalogue_path_, findings_);
  // What the scan found is the finding; the catalogue is loaded as far as
  // it reads, for the checks of its files.
  if (file->rewind()) (void)load_catalogue(context_.memory, *file, catalogue_);
}

bool Check::fetch_source(const FileEntry& entry, std::string& source) {
  if (entry.diskette == nullptr) {
    source = "nowhere: its catalogue line belongs to no diskette";
    return false;
  }
  const DisketteEntry& diskette = *entry.diskette;
  source = "diskette " + diskette.label + ", archive " + diskette.archive;
  if (!is_valid_dos_name(diskette.archive)) {
    source += ", which it never looks for (not a plain file name)";
    return false;
  }
  std::string archive = context_.diskette_root.substr(0, 2) + diskette.archive;
  if (command_.diskette != 0 && !platform_.open_file(archive, OpenMode::kRead, FileMode::kBinary)) {
    source += " (not in drive " + context_.diskette_root.substr(0, 2) +
              " now: the run would ask for the diskette)";
  }
  return true;
}

std::unique_ptr<Stream> Check::open_support(const std::string& key,
                                            const Consequence& consequence) {
  std::string path = directory_ + "\\" + key;
  reading_ = path;
  const FileEntry* entry = find_file_entry(catalogue_.file_list.get(), key);
  // The run opens it for updating; the check asks whether it could, and
  // opens it for reading only.
  bool writable = platform_.file_writable(path);
  std::unique_ptr<Stream> file = platform_.open_file(path, OpenMode::kRead, FileMode::kBinary);
  std::string source;
  // A fetch that can work is what the run is meant to do: a note.
  auto fetch = [&](const std::string& state, std::string_view verb) {
    bool fetched = fetch_source(*entry, source);
    findings_.add(path, 0, fetched ? Severity::kNote : consequence.severity,
                  state + ": the run would " + std::string(verb) + " it from " + source +
                      (fetched ? "" : "; " + consequence.text));
  };
  if (!writable || !file) {
    std::string state = file ? "read-only (the run takes it as missing)" : "missing";
    if (entry) {
      fetch(state, "fetch");
    } else if (catalogue_path_) {
      findings_.add(path, 0, consequence.severity,
                    state + " and not in the catalogue: it cannot be had; " + consequence.text);
    } else {
      findings_.add(path, 0, Severity::kWarning,
                    state +
                        "; with no catalogue read the check cannot tell whether "
                        "the run could fetch it; if not, " +
                        consequence.text);
    }
    return nullptr;
  }
  DosDateTime date_time = file->date_time();
  uint16_t stamp = file_stamp(date_time);
  if (entry && entry->stamp != stamp) {
    fetch("stale: it is dated " + date_time_text(date_time) + " (stamp " + hex_stamp(stamp) +
              "), the catalogue's stamp is " + hex_stamp(entry->stamp) +
              stamp_on_date(entry->stamp, date_time.date),
          "replace");
    return nullptr;
  }
  return file;
}

const ScannedList* Check::name_list(const std::string& base, const Consequence& consequence) {
  auto known = lists_.find(base);
  if (known != lists_.end()) return known->second ? &*known->second : nullptr;
  std::optional<ScannedList>& list = lists_[base];
  std::unique_ptr<Stream> file = open_support(base + ".LST", consequence);
  if (file)
    list = scan_name_list(context_.memory, *file, directory_ + "\\" + base + ".LST", findings_);
  return list ? &*list : nullptr;
}

void Check::font_file(const std::string& base, const Consequence& consequence,
                      const Consequence& unloadable) {
  if (!font_files_.insert(base).second) return;
  std::string path = directory_ + "\\" + base + ".FFF";
  std::unique_ptr<Stream> file = open_support(base + ".FFF", consequence);
  if (file && !scan_font_file(context_.memory, *file, path, findings_)) {
    findings_.add(path, 0, unloadable.severity, "it cannot be loaded; " + unloadable.text);
  }
}

void Check::check_driver(const std::string& name) {
  std::string path = directory_ + "\\" + name;
  reading_ = path;
  DriverRecord record;
  record.file_name = name;
  StatusCode read = read_driver(context_, record, name);
  if (read != kOk) {
    findings_.add(path, 0, Severity::kError,
                  "the run would end at this driver with " + code_text(read));
    return;
  }
  if (canonicalise_slot(context_.memory, record.strings[kMFG], kManufacturerTable) != kOk ||
      canonicalise_slot(context_.memory, record.strings[kMOD], kManufacturerTable) != kOk) {
    return;
  }
  if (!models_) return;  // PRINTER.MFG would be fetched, or cannot be had
  auto text = [](const TextSlot& slot) {
    return slot ? std::optional<std::string>(slot->str()) : std::nullopt;
  };
  const ScannedModel* model =
      find_scanned_model(*models_, text(record.strings[kMFG]), text(record.strings[kMOD]));
  if (model == nullptr) {
    findings_.add(path, 0, Severity::kWarning,
                  "its printer " + text(record.strings[kMFG]).value_or("(no MFG)") + " " +
                      text(record.strings[kMOD]).value_or("(no MOD)") +
                      " is not in PRINTER.MFG: the run would log -122 for it");
    return;
  }
  // The model's strings take the place of the driver's where it has them.
  const std::pair<int, int> transfers[] = {{kModelTBL, kTBL},
                                           {kModelCLST, kCLST},
                                           {kModelSLST, kSLST},
                                           {kModelFF, kDriverFF},
                                           {kModelDOWN, kDOWN}};
  for (const auto& [model_slot, record_slot] : transfers) {
    const std::optional<std::string>& value = model->strings[static_cast<size_t>(model_slot)];
    if (value)
      record.strings[static_cast<size_t>(record_slot)] = make_text(context_.memory, *value);
  }

  std::string default_font = quoted_name(record.strings[kDriverFF]);
  if (!is_plain_base_name(default_font)) {
    findings_.add(path, 0, Severity::kError,
                  "unsafe name: its default font file (FF) \"" + default_font +
                      "\" is not a plain file name and is refused: the run would end "
                      "with -111");
  } else {
    const Consequence ends =
        run_ends("it is the default font file of " + name + ": ", kDefaultFontFileFailed);
    font_file(default_font, ends, ends);
  }
  const std::tuple<int, const char*, StatusCode> lists[] = {{kCLST, "CLST", kClstListUnavailable},
                                                            {kSLST, "SLST", kSlstListUnavailable}};
  for (const auto& [slot, keyword, failure] : lists) {
    if (!record.strings[static_cast<size_t>(slot)]) continue;
    std::string list = quoted_name(record.strings[static_cast<size_t>(slot)]);
    if (!is_plain_base_name(list)) {
      findings_.add(
          path, 0, Severity::kError,
          std::string("unsafe name: its ") + keyword + " list \"" + list +
              "\" is not a plain file name and is refused: " + run_ends("", failure).text);
    } else {
      name_list(list,
                run_ends("it is the " + std::string(keyword) + " list of " + name + ": ", failure));
    }
  }
  check_fonts(path, record, record.strings);
}

void Check::check_fonts(const std::string& path, const DriverRecord& record,
                        const std::array<TextSlot, 7>& strings) {
  // A driver that names no list at all has every font matched against its
  // default font file, source name or not.
  if (!strings[kCLST] && !strings[kSLST]) return;
  for (const FontGroup* group = record.font_groups.get(); group; group = group->next.get()) {
    for (const FontEntry* font = group->fonts.get(); font; font = font->next.get()) {
      if (!font->strings[kSRCN]) continue;
      bool uses_slst = font->strings[kSRCF].has_value();
      int slot = uses_slst ? kSLST : kCLST;
      std::string keyword = uses_slst ? "SLST" : "CLST";
      std::string_view sought = font->strings[kSRCN]->view();
      if (sought.size() >= 3 && sought[1] == 'P' && sought[2] == 'l') {
        canonicalise_name(sought, kCartridgeTable);
      }
      if (!strings[static_cast<size_t>(slot)]) {
        findings_.add(path, 0, Severity::kWarning,
                      "a font of the source " + std::string(sought) + " needs the " + keyword +
                          " list, which the driver does not name: the run "
                          "would log -114 for it");
        continue;
      }
      std::string list_name = quoted_name(strings[static_cast<size_t>(slot)]);
      auto list = lists_.find(list_name);
      if (list == lists_.end() || !list->second) continue;  // not read: reported already
      auto section = list->second->find(std::string(sought));
      if (section == list->second->end()) {
        findings_.add(path, 0, Severity::kWarning,
                      "the font source " + std::string(sought) + " is not in " + list_name +
                          ".LST: the run would log -116 for it");
        continue;
      }
      std::string base = section->second ? std::string(extract_quoted(*section->second)) : "";
      if (!is_plain_base_name(base)) {
        findings_.add(directory_ + "\\" + list_name + ".LST", 0, Severity::kWarning,
                      "unsafe name: the font file \"" + base + "\" of the source " +
                          std::string(sought) + " is not a plain file name and is refused: " +
                          driver_fails("", record.file_name, kFontFileUnavailable).text);
      } else {
        const std::string needs =
            "the font source " + std::string(sought) + " of " + record.file_name + " needs it: ";
        font_file(base, driver_fails(needs, record.file_name, kFontFileUnavailable),
                  driver_fails(needs, record.file_name, kSectionNoKeyword));
      }
    }
  }
}

int Check::finish() {
  std::string text = "Check of " + directory_ +
                     (catalogue_path_ ? " with the catalogue " + *catalogue_path_
                                      : " (no catalogue: give the diskette drive to check it "
                                        "and the stamps)") +
                     ":\n" + findings_.text();
  platform_.print_text(text + findings_.tally());
  size_t failing = findings_.count(Severity::kError) +
                   (command_.strict ? findings_.count(Severity::kWarning) : 0);
  return failing == 0 ? 0 : 1;
}

int Check::run() {
  check_catalogue();
  if (!platform_.select_drive(command_.drive - 'A') || !platform_.change_directory(directory_)) {
    findings_.add(directory_, 0, Severity::kError,
                  "cannot be entered: the run would end with -104");
    return finish();
  }
  if (!platform_.folder_writable("")) {
    findings_.add(directory_, 0, Severity::kError,
                  "cannot be written (" + platform_.last_error().reason +
                      "): the run could fetch no support file into it, write no DRVERR.LST "
                      "and rename no driver");
  }
  std::vector<std::string> drivers = platform_.find_files("*.drv");
  if (drivers.empty()) {
    findings_.add(directory_, 0, Severity::kError,
                  "holds no driver (*.DRV): the run would end with -104");
  }
  std::unique_ptr<Stream> mfg = open_support("PRINTER.MFG", run_ends("", kMfgFileUnavailable));
  if (mfg)
    models_ = scan_manufacturers(context_.memory, *mfg, directory_ + "\\PRINTER.MFG", findings_);
  if (!models_ && !drivers.empty()) {
    findings_.add(directory_, 0, Severity::kNote,
                  "the drivers' printers and the files they refer to are not "
                  "checked: PRINTER.MFG cannot be read as the run would read it");
  }
  for (const std::string& name : drivers) check_driver(name);
  return finish();
}

}  // namespace

int run_check(Platform& platform, const Command& command) {
  Check check(platform, command);
  return check.run();
}

}  // namespace prtupg
