// Fuzzes "prtupg --check" on a world the input makes (fuzz_world.h), in
// three steps.
//
// Its readers against the run's, file by file: the models the check reads
// from PRINTER.MFG are those the run's index holds, and the printer lookup
// finds each as the check's lookup does; a name list gives the check the
// sections the run's index gives it, and the run's lookup of each (but a
// cartridge name, which both first make canonical) finds the same font
// file; a font file fails to load exactly when the check says it cannot
// be loaded; the catalogue lacks its END line exactly when the check says
// so, and the names the check calls unsafe are those of the run's entries
// that are not plain file names. Every finding names a line of its file.
//
// The whole command: it prints each finding with its severity and the
// tally of them, ends with 1 exactly when there is an error, and leaves
// every drive as it was, with no file opened for writing and none left
// open.
//
// Its findings against a whole run on the same world: the first file the
// run fetches is one the check says the run would fetch or replace; and
// when the run fetches nothing, a driver whose first pass ends with -114,
// -116 or -122, or whose reading ends the run, has a finding that names
// that code; one whose first pass ends with the failure of a support file
// (-107, -109, -110, -111, -124) has a finding that names that code; a
// driver with a finding that the run would log a code for it is not
// converted; a run that ends before it has taken every driver was told of
// by an error, and a run told of by an error ends with exit status 2.
//
// libFuzzer dictionary: fuzz/world.dict
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/check_findings.h"
#include "commands/command_request.h"
#include "commands/commands.h"
#include "commands/support_scan.h"
#include "convert/conversion.h"
#include "convert/font_lists.h"
#include "convert/printer_lookup.h"
#include "convert/support_indexes.h"
#include "diskettes/catalogue.h"
#include "fuzz_checks.h"
#include "fuzz_world.h"
#include "platform/dos_names.h"
#include "records/driver_record.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"
#include "run/run_observer.h"

namespace {

using namespace prtupg;

constexpr std::string_view kDriverDir = "C:\\QUILLDIR\\";

std::optional<std::string> text_of(const TextSlot& slot) {
  return slot ? std::optional<std::string>(slot->view()) : std::nullopt;
}

// Every finding is on a line of its file, or on the file as a whole.
void require_lines(const Findings& findings, const std::string& contents) {
  const long lines = static_cast<long>(std::count(contents.begin(), contents.end(), '\n')) + 1;
  for (const Finding& finding : findings.all()) require(finding.line >= 0 && finding.line <= lines);
}

std::unique_ptr<Stream> open_support(TestWorld& world, const std::string& name) {
  return world.platform.open_file(std::string(kDriverDir) + name, OpenMode::kReadUpdate,
                                  FileMode::kBinary);
}

void compare_manufacturers(TestWorld& world, const std::string& contents) {
  Run& run = *world.run;
  Conversion& conversion = run.conversion;
  std::unique_ptr<Stream> file = open_support(world, "PRINTER.MFG");
  if (!file) return;
  Findings findings;
  const std::vector<ScannedModel> scanned =
      scan_manufacturers(run.memory, *file, "PRINTER.MFG", findings);
  require_lines(findings, contents);

  conversion.mfg_file = open_support(world, "PRINTER.MFG");
  DriverRecord record;
  conversion.indexes.enabled = true;
  require(!find_printer_model(conversion, record).ends_run());
  // The models a lookup can find (with a maker and a MOD text), in order:
  // the index also keeps a last section without a known keyword, which
  // holds no text.
  auto findable = [](const std::optional<std::string>& maker,
                     const std::array<std::optional<std::string>, 6>& strings) {
    return maker && strings[kModelMOD];
  };
  std::vector<ScannedModel> from_index;
  for (const IndexedModel& model : conversion.indexes.models) {
    if (findable(model.maker, model.strings)) from_index.push_back({model.maker, model.strings});
  }
  std::vector<ScannedModel> from_check;
  for (const ScannedModel& model : scanned) {
    if (findable(model.maker, model.strings)) from_check.push_back(model);
  }
  require(from_index.size() == from_check.size());
  for (size_t i = 0; i < from_index.size(); ++i) {
    require(from_index[i].maker == from_check[i].maker &&
            from_index[i].strings == from_check[i].strings);
  }

  // The run's lookup, reading the file, finds each model as the check does.
  conversion.indexes.enabled = false;
  std::set<std::pair<std::string, std::string>> looked_up;
  for (const ScannedModel& model : scanned) {
    if (!model.maker || !model.strings[0]) continue;
    if (!looked_up.insert({*model.maker, *model.strings[0]}).second || looked_up.size() > 8) {
      continue;
    }
    const ScannedModel* expected = find_scanned_model(scanned, model.maker, model.strings[0]);
    require(expected != nullptr);
    record.strings[kMFG] = make_text(run.memory, *model.maker);
    record.strings[kMOD] = make_text(run.memory, *model.strings[0]);
    require(conversion.mfg_file->rewind());
    require(find_printer_model(conversion, record).ok());
    for (size_t i = 0; i < expected->strings.size(); ++i) {
      require(text_of(conversion.model_strings[i]) == expected->strings[i]);
    }
    release_model_strings(conversion);
    release_text(record.strings[kMFG]);
    release_text(record.strings[kMOD]);
  }
  release_text(conversion.mfg_name);
  conversion.mfg_file.reset();
}

void compare_name_list(TestWorld& world, const std::string& base, const std::string& contents) {
  Run& run = *world.run;
  std::unique_ptr<Stream> file = open_support(world, base + ".LST");
  if (!file) return;
  Findings findings;
  const ScannedList scanned = scan_name_list(run.memory, *file, base + ".LST", findings);
  require_lines(findings, contents);

  const IndexedNameList* index = nullptr;
  require(index_name_list(run.conversion, base, &index).ok() && index != nullptr);
  // The index's sections of each name: the first one counts.
  size_t names = 0;
  for (size_t i = 0; i < index->sections.size(); ++i) {
    std::span<const uint32_t> named = index->by_name.find(index->sections[i].name);
    if (!named.empty() && named.front() == i) ++names;
  }
  require(names == scanned.size());
  for (const auto& [name, font_file] : scanned) {
    std::span<const uint32_t> named = index->by_name.find(name);
    require(!named.empty() && index->sections[named.front()].font_file == font_file);
  }

  // The run's lookup, reading the list.
  NameLists lists;
  lists.clst = open_support(world, base + ".LST");
  size_t looked_up = 0;
  for (const auto& [name, font_file] : scanned) {
    if (name.size() >= 3 && name[1] == 'P' && name[2] == 'l') continue;  // made canonical first
    if (++looked_up > 8) break;
    FontEntry font;
    font.strings[kSRCN] = make_text(run.memory, name);
    std::string found;
    require(find_font_file(run.conversion, lists, font, &found) == kFoundInClst);
    require(found == (font_file ? std::string(extract_quoted(*font_file)) : ""));
    release_text(font.strings[kSRCN]);
  }
}

void compare_font_file(TestWorld& world, const std::string& base, const std::string& contents) {
  Run& run = *world.run;
  std::unique_ptr<Stream> file = open_support(world, base + ".FFF");
  if (!file) return;
  Findings findings;
  const bool loads = scan_font_file(run.memory, *file, base + ".FFF", findings);
  require_lines(findings, contents);
  std::unique_ptr<FontEntry> fonts;
  Status status = load_font_file(run.diskettes, fonts, base);
  require(!status.ends_run());
  StatusCode loaded = status.code();
  require(loaded == kOk || loaded == kSectionNoKeyword);
  require(loads == (loaded == kOk));
  release_font_list(run.memory, fonts);
}

// The name between the quotes of findings of the form PREFIX"NAME"SUFFIX.
std::vector<std::string> quoted_names(const Findings& findings, std::string_view prefix,
                                      std::string_view suffix) {
  std::vector<std::string> names;
  for (const Finding& finding : findings.all()) {
    const std::string& text = finding.text;
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) continue;
    names.push_back(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
  }
  return names;
}

void compare_catalogue(TestWorld& world, const std::string& contents) {
  Run& run = *world.run;
  std::unique_ptr<Stream> file =
      world.platform.open_file("A:\\PRTUPG.001", OpenMode::kRead, FileMode::kBinary);
  if (!file) return;
  Findings findings;
  scan_catalogue(*file, "A:\\PRTUPG.001", findings);
  require_lines(findings, contents);
  require(file->rewind());
  Catalogue catalogue;
  StatusCode loaded = load_catalogue(run.memory, *file, catalogue);
  bool no_end = false;
  for (const Finding& finding : findings.all()) no_end |= finding.text.starts_with("no END line");
  require(no_end == (loaded == kCatalogueNoEndLine));

  std::vector<std::string> unsafe_files;
  for (const FileEntry* f = catalogue.file_list.get(); f; f = f->next.get()) {
    if (!is_valid_dos_name(f->name)) unsafe_files.push_back(f->name);
  }
  require(quoted_names(findings, "unsafe name: \"",
                       "\" is not a plain 8.3 file name: no support file is ever fetched by it") ==
          unsafe_files);
  std::vector<std::string> unsafe_archives;
  for (const DisketteEntry* d = catalogue.diskette_list.get(); d; d = d->next.get()) {
    if (!is_valid_dos_name(d->archive)) unsafe_archives.push_back(d->archive);
  }
  require(quoted_names(findings, "unsafe name: the archive \"",
                       "\" is not a plain 8.3 file name: it is never looked for, so the files of "
                       "its group cannot be fetched") == unsafe_archives);
}

// What a whole run tells of itself.
class Watch final : public RunObserver, public ConversionObserver, public FetchObserver {
 public:
  void drivers_found(const std::vector<std::string>& names) override { found = names; }
  void driver_started(std::string_view name) override {
    current = std::string(name);
    reached.insert(current);
  }
  void driver_finished(std::string_view name, StatusCode code) override {
    finished[std::string(name)] = code;
    current.clear();
  }
  void run_ending(StatusCode code) override {
    if (!current.empty()) ended_in = {current, code};
    ending = code;
  }
  void driver_read(const DriverRecord&, bool first_pass) override {
    if (first_pass) read_once.insert(current);
    if (!first_pass) second_pass.insert(current);
  }
  void printer_looked_up(const DriverRecord&, bool) override {}
  void model_copied(const DriverRecord&) override {}
  void fonts_matched(const DriverRecord&, bool) override {}
  void fetch_started(const FileEntry& entry, bool) override { fetched.push_back(entry.name); }
  void fetch_finished(const FileEntry&, StatusCode) override {}

  std::optional<std::vector<std::string>> found;  // the drivers of the search
  StatusCode ending = kOk;
  std::string current;  // the driver in hand
  std::set<std::string> reached;
  std::set<std::string> read_once;  // whose first pass read the driver
  std::set<std::string> second_pass;
  std::map<std::string, StatusCode> finished;
  std::optional<std::pair<std::string, StatusCode>> ended_in;  // the driver the run ended in
  std::vector<std::string> fetched;
};

bool mentions_code(const std::string& text, int code) {
  const std::string number = std::to_string(code);
  for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
    size_t end = at + number.size();
    if (end == text.size() || text[end] < '0' || text[end] > '9') return true;
  }
  return false;
}

// A finding as the command prints it: "FILE:LINE: SEVERITY: text" or
// "FILE: SEVERITY: text", the severity "error", "warning" or "note".
struct PrintedFinding {
  std::string file;
  size_t severity;  // 0 error, 1 warning, 2 note
  std::string text;
};

std::vector<PrintedFinding> printed_findings(const std::string& output) {
  static constexpr std::string_view kSeverities[] = {"error: ", "warning: ", "note: "};
  std::vector<PrintedFinding> findings;
  size_t at = output.find('\n') + 1;
  // The last line is the tally.
  const size_t tally = output.rfind('\n', output.size() - 2) + 1;
  while (at < tally) {
    size_t end = output.find('\n', at);
    std::string line = output.substr(at, end - at);
    at = end + 1;
    size_t colon = line.find(": ");
    require(colon != std::string::npos);
    PrintedFinding finding;
    finding.file = line.substr(0, colon);
    if (size_t line_number = finding.file.find(':', 2); line_number != std::string::npos) {
      finding.file = finding.file.substr(0, line_number);
    }
    std::string rest = line.substr(colon + 2);
    size_t severity = 0;
    while (severity < 3 && !rest.starts_with(kSeverities[severity])) ++severity;
    require(severity < 3);
    finding.severity = severity;
    finding.text = rest.substr(kSeverities[severity].size());
    findings.push_back(std::move(finding));
  }
  return findings;
}

// "2 errors, 1 warning, no notes.\n"
std::string tally_of(const size_t counts[3]) {
  static constexpr const char* kNames[] = {"error", "warning", "note"};
  std::string out;
  for (size_t i = 0; i < 3; ++i) {
    if (!out.empty()) out += ", ";
    out += counts[i] == 0
               ? std::string("no ") + kNames[i] + "s"
               : std::to_string(counts[i]) + " " + kNames[i] + (counts[i] == 1 ? "" : "s");
  }
  out[0] = out[0] == 'n' ? 'N' : out[0];
  return "\n" + out + ".\n";
}

void compare_with_run(TestWorld& world, const WorldInput& input,
                      const std::vector<PrintedFinding>& printed) {
  std::multimap<std::string, std::string> findings;  // the texts by file
  for (const PrintedFinding& finding : printed) findings.emplace(finding.file, finding.text);
  auto has_finding = [&findings](const std::string& file, auto&& what) {
    auto [first, last] = findings.equal_range(file);
    for (auto it = first; it != last; ++it) {
      if (what(it->second)) return true;
    }
    return false;
  };

  world.reset();
  load_world(world, input);
  Watch watch;
  world.prepare_run = [&watch](Run& run) {
    run.observer = &watch;
    run.conversion.observer = &watch;
    run.diskettes.observer = &watch;
  };
  const int status = world.run_program();

  if (!watch.fetched.empty()) {
    require(has_finding(std::string(kDriverDir) + watch.fetched[0], [](const std::string& text) {
      return text.find("would fetch it") != std::string::npos ||
             text.find("would replace it") != std::string::npos;
    }));
    return;
  }
  // A run that ends before it has taken every driver was told of by an
  // error, and a run told of by an error fails.
  const bool error = std::any_of(printed.begin(), printed.end(), [](const PrintedFinding& finding) {
    return finding.severity == 0;
  });
  if (watch.ending < 0 && (!watch.found || watch.finished.size() < watch.found->size())) {
    require(error);
  }
  if (error) require(status == kExitFailed);
  for (const std::string& driver : watch.reached) {
    const std::string path = std::string(kDriverDir) + driver;
    auto logged = [&path, &has_finding](int code) {
      return has_finding(path, [code](const std::string& text) {
        return text.find("the run would log ") != std::string::npos && mentions_code(text, code);
      });
    };
    if (watch.ended_in && watch.ended_in->first == driver && !watch.read_once.count(driver) &&
        watch.ended_in->second != kMemoryShort) {
      const int code = watch.ended_in->second;
      require(has_finding(path, [code](const std::string& text) {
        return text.starts_with("the run would end at this driver with ") &&
               mentions_code(text, code);
      }));
    }
    // The code the driver's first pass ended with, when there was no
    // second pass.
    std::optional<StatusCode> first_pass;
    if (auto finished = watch.finished.find(driver); finished != watch.finished.end()) {
      first_pass = finished->second;
    } else if (watch.ended_in && watch.ended_in->first == driver && watch.read_once.count(driver)) {
      first_pass = watch.ended_in->second;
    }
    if (!first_pass || watch.second_pass.count(driver)) continue;
    for (int code : {kNameListNotOpen, kFontNameNotInList, kPrinterModelNotFound}) {
      if (*first_pass == code) require(logged(code));
    }
    // A support file's failure is told once, at the file, with its code.
    for (int code : {kFontFileUnavailable, kClstListUnavailable, kSlstListUnavailable,
                     kDefaultFontFileFailed, kSectionNoKeyword}) {
      if (*first_pass != code) continue;
      bool told = false;
      for (const auto& [file, text] : findings) told |= mentions_code(text, code);
      require(told);
    }
    if (has_finding(path, [](const std::string& text) {
          return text.find("the run would log ") != std::string::npos;
        })) {
      require(*first_pass != kOk);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WorldInput input = parse_world(std::string_view(reinterpret_cast<const char*>(data), size));
  InputWorld input_world;
  TestWorld& world = *input_world;

  // The readers, side by side.
  load_world(world, input);
  world.run->memory.set_total(1L << 30);
  std::map<std::string, std::string> files;  // the support files as the world holds them
  for (const auto& [key, file] : world.platform.files()) files[key] = file->data;
  std::optional<StatusCode> ended = ending_of(world, [&] {
    for (const auto& [key, contents] : files) {
      if (!key.starts_with(kDriverDir) || key.find('\\', kDriverDir.size()) != std::string::npos) {
        continue;
      }
      std::string name = key.substr(kDriverDir.size());
      std::string base = name.substr(0, name.find('.'));
      if (name == "PRINTER.MFG") compare_manufacturers(world, contents);
      if (name.ends_with(".LST")) compare_name_list(world, base, contents);
      if (name.ends_with(".FFF")) compare_font_file(world, base, contents);
    }
    if (auto catalogue = files.find("A:\\PRTUPG.001"); catalogue != files.end()) {
      compare_catalogue(world, catalogue->second);
    }
  });
  require(!ended);

  // The command.
  world.reset();
  load_world(world, input);
  FakePlatform& platform = world.platform;
  const std::map<std::string, std::string> diskette = drive_files(platform, 'A');
  const std::map<std::string, std::string> disk = drive_files(platform, 'C');
  CommandRequest request = parse_command_request({"prtupg", "--check", "C:", "A:"});
  std::optional<int> status = world.exit_status_of([&] { run_command(platform, request); });
  require(status == 0 || status == 1);
  const std::string output = platform.plain_output;
  require(output.starts_with("Check of C:\\QUILLDIR with the catalogue A:PRTUPG.001:\n"));
  const std::vector<PrintedFinding> printed = printed_findings(output);
  size_t counts[3] = {0, 0, 0};
  for (const PrintedFinding& finding : printed) ++counts[finding.severity];
  if (printed.empty()) {
    require(output.ends_with(":\nNo problems found.\n"));
  } else {
    require(output.ends_with(tally_of(counts)));
  }
  require((*status == 1) == (counts[0] > 0));
  require(drive_files(platform, 'A') == diskette && drive_files(platform, 'C') == disk);
  require(platform.commits.empty() && platform.open_streams() == 0 && platform.child_runs.empty() &&
          platform.opened_for_writing.empty());

  compare_with_run(world, input, printed);
  return 0;
}
