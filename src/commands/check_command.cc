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

class Check {
 public:
  Check(Platform& platform, const Command& command);
  int run();

 private:
  void check_catalogue();
  // The support file as the run would open it: its stream when the run
  // would read the installed copy, null when it would fetch it or cannot
  // have it (the consequence says what the run does then).
  std::unique_ptr<Stream> open_support(const std::string& key, const std::string& consequence);
  std::string fetch_source(const FileEntry& entry);
  const ScannedList* name_list(const std::string& base, const std::string& consequence);
  void font_file(const std::string& base, const std::string& consequence);
  void check_driver(const std::string& name);
  void check_fonts(const std::string& path, const DriverRecord& record,
                   const std::array<TextSlot, 7>& strings);
  [[noreturn]] void out_of_memory(StatusCode code);
  int finish();

  Platform& platform_;
  Command command_;
  RunContext context_;
  Catalogue catalogue_;
  std::optional<std::string> catalogue_path_;
  Findings findings_;
  std::string directory_;
  std::optional<std::vector<ScannedModel>> models_;
  std::map<std::string, std::optional<ScannedList>> lists_;  // by base name; nullopt: not read
  std::set<std::string> font_files_;
  std::string reading_;  // the file being read, for a shortage of memory
};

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
  findings_.add(reading_, 0,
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
    findings_.add(*catalogue_path_, 0, "cannot be opened: the run would end with -98");
    return;
  }
  scan_catalogue(*file, *catalogue_path_, findings_);
  if (file->rewind()) load_catalogue(context_.memory, *file, catalogue_);
}

std::string Check::fetch_source(const FileEntry& entry) {
  if (entry.diskette == nullptr) return "nowhere: its catalogue line belongs to no diskette";
  const DisketteEntry& diskette = *entry.diskette;
  std::string source = "diskette " + diskette.label + ", archive " + diskette.archive;
  if (!is_valid_dos_name(diskette.archive)) {
    return source + ", which it never looks for (not a plain file name)";
  }
  std::string archive = context_.diskette_root.substr(0, 2) + diskette.archive;
  if (command_.diskette != 0 && !platform_.open_file(archive, OpenMode::kRead, FileMode::kBinary)) {
    source += " (not in drive " + context_.diskette_root.substr(0, 2) +
              " now: the run would ask for the diskette)";
  }
  return source;
}

std::unique_ptr<Stream> Check::open_support(const std::string& key,
                                            const std::string& consequence) {
  std::string path = directory_ + "\\" + key;
  reading_ = path;
  const FileEntry* entry = find_file_entry(catalogue_.file_list.get(), key);
  // The run opens it for updating; the check asks whether it could, and
  // opens it for reading only.
  bool writable = platform_.file_writable(path);
  std::unique_ptr<Stream> file = platform_.open_file(path, OpenMode::kRead, FileMode::kBinary);
  if (!writable || !file) {
    std::string state = file ? "read-only (the run takes it as missing)" : "missing";
    if (entry) {
      findings_.add(path, 0, state + ": the run would fetch it from " + fetch_source(*entry));
    } else if (catalogue_path_) {
      findings_.add(path, 0, state + " and not in the catalogue: it cannot be had; " + consequence);
    } else {
      findings_.add(path, 0,
                    state +
                        "; with no catalogue read the check cannot tell whether "
                        "the run could fetch it; if not, " +
                        consequence);
    }
    return nullptr;
  }
  uint16_t stamp = file_stamp(file->date_time());
  if (entry && entry->stamp != stamp) {
    findings_.add(path, 0,
                  "stale: its stamp is " + hex_stamp(stamp) + ", the catalogue's " +
                      hex_stamp(entry->stamp) + ": the run would replace it from " +
                      fetch_source(*entry));
    return nullptr;
  }
  return file;
}

const ScannedList* Check::name_list(const std::string& base, const std::string& consequence) {
  auto known = lists_.find(base);
  if (known != lists_.end()) return known->second ? &*known->second : nullptr;
  std::optional<ScannedList>& list = lists_[base];
  std::unique_ptr<Stream> file = open_support(base + ".LST", consequence);
  if (file)
    list = scan_name_list(context_.memory, *file, directory_ + "\\" + base + ".LST", findings_);
  return list ? &*list : nullptr;
}

void Check::font_file(const std::string& base, const std::string& consequence) {
  if (!font_files_.insert(base).second) return;
  std::string path = directory_ + "\\" + base + ".FFF";
  std::unique_ptr<Stream> file = open_support(base + ".FFF", consequence);
  if (file && !scan_font_file(context_.memory, *file, path, findings_)) {
    findings_.add(path, 0, "it cannot be loaded; " + consequence);
  }
}

void Check::check_driver(const std::string& name) {
  std::string path = directory_ + "\\" + name;
  reading_ = path;
  DriverRecord record;
  record.file_name = name;
  StatusCode read = read_driver(context_, record, name);
  if (read != kOk) {
    findings_.add(path, 0, "the run would end at this driver with " + code_text(read));
    return;
  }
  if (canonicalise_slot(context_.memory, record.strings[kMFG], kManufacturerTable) != kOk ||
      canonicalise_slot(context_.memory, record.strings[kMOD], kManufacturerTable) != kOk) {
    return;
  }
  if (!models_) return;  // PRINTER.MFG would be fetched, or cannot be had
  auto text = [](const TextSlot& slot) {
    return slot ? std::optional<std::string>(slot->view()) : std::nullopt;
  };
  const ScannedModel* model =
      find_scanned_model(*models_, text(record.strings[kMFG]), text(record.strings[kMOD]));
  if (model == nullptr) {
    findings_.add(path, 0,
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
    findings_.add(path, 0,
                  "unsafe name: its default font file (FF) \"" + default_font +
                      "\" is not a plain file name and is refused: the run would end "
                      "with -111");
  } else {
    font_file(default_font,
              "it is the default font file of " + name + ": the run would end with -111");
  }
  const std::tuple<int, const char*, StatusCode> lists[] = {{kCLST, "CLST", kClstListUnavailable},
                                                            {kSLST, "SLST", kSlstListUnavailable}};
  for (const auto& [slot, keyword, failure] : lists) {
    if (!record.strings[static_cast<size_t>(slot)]) continue;
    std::string list = quoted_name(record.strings[static_cast<size_t>(slot)]);
    std::string ends = "the run would end with " + std::to_string(failure);
    if (!is_plain_base_name(list)) {
      findings_.add(path, 0,
                    std::string("unsafe name: its ") + keyword + " list \"" + list +
                        "\" is not a plain file name and is refused: " + ends);
    } else {
      name_list(list, "it is the " + std::string(keyword) + " list of " + name + ": " + ends);
    }
  }
  check_fonts(path, record, record.strings);
}

void Check::check_fonts(const std::string& path, const DriverRecord& record,
                        const std::array<TextSlot, 7>& strings) {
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
        findings_.add(path, 0,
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
        findings_.add(path, 0,
                      "the font source " + std::string(sought) + " is not in " + list_name +
                          ".LST: the run would log -116 for it");
        continue;
      }
      std::string base = section->second ? std::string(extract_quoted(*section->second)) : "";
      std::string fails = record.file_name + " would fail with -107";
      if (!is_plain_base_name(base)) {
        findings_.add(directory_ + "\\" + list_name + ".LST", 0,
                      "unsafe name: the font file \"" + base + "\" of the source " +
                          std::string(sought) +
                          " is not a plain file name and is refused: " + fails);
      } else {
        font_file(base, "the font source " + std::string(sought) + " of " + record.file_name +
                            " needs it: " + fails);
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
  size_t count = findings_.all().size();
  text += count == 0
              ? "No problems found.\n"
              : std::to_string(count) + (count == 1 ? " problem" : " problems") + " found.\n";
  platform_.print_text(text);
  return count == 0 ? 0 : 1;
}

int Check::run() {
  check_catalogue();
  if (!platform_.select_drive(command_.drive - 'A') || !platform_.change_directory(directory_)) {
    findings_.add(directory_, 0, "cannot be entered: the run would end with -104");
    return finish();
  }
  if (!platform_.folder_writable("")) {
    findings_.add(directory_, 0,
                  "cannot be written (" + platform_.last_error().reason +
                      "): the run could fetch no support file into it, write no DRVERR.LST "
                      "and rename no driver");
  }
  std::vector<std::string> drivers = platform_.find_files("*.drv");
  if (drivers.empty()) {
    findings_.add(directory_, 0, "holds no driver (*.DRV): the run would end with -104");
  }
  std::unique_ptr<Stream> mfg = open_support("PRINTER.MFG", "the run would end with -121");
  if (mfg)
    models_ = scan_manufacturers(context_.memory, *mfg, directory_ + "\\PRINTER.MFG", findings_);
  if (!models_ && !drivers.empty()) {
    findings_.add(directory_, 0,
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
