// Runs the whole program in-process on the sample drives with the input as
// the one driver, STANDARD.DRV: reading, canonical names, printer lookup,
// name lists, font matching, the writes and the exchange all meet the
// fuzzed text. Whatever the input, the run ends through the termination
// path with 0 or a code a driver's text can cause, the driver ends up as
// NAME.DRV (converted, as last written to NAME.$$$) or NAME.OLD (as read,
// or as its first pass wrote it back), no file outside the driver
// directory and the diskette is opened, and what the run holds at its end
// gives every block back. A second run without the support files' indexes
// leaves the same files, log (its memory figures included) and screen.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "support/sample_world.h"

namespace {

using namespace prtupg;

constexpr const char* kDriver = "C:\\QUILLDIR\\STANDARD.DRV";
constexpr const char* kOld = "C:\\QUILLDIR\\STANDARD.OLD";
constexpr const char* kConverted = "C:\\QUILLDIR\\STANDARD.$$$";

struct Snapshot {
  std::map<std::string, FakeFile> files;     // the sample drives but their drivers
  std::map<std::string, FakeFile> diskette;  // what the archive unpacks
};

// The sample drives, read once.
const Snapshot& sample() {
  static const Snapshot* snapshot = [] {
    auto* s = new Snapshot;
    FakePlatform platform;
    load_sample_world(platform);
    for (const auto& [key, file] : platform.files()) {
      if (!key.ends_with(".DRV")) s->files[key] = *file;
    }
    FakePlatform unpacked;
    unpacked.add_drive('C');
    platform.child(unpacked, {{"pkxarc.exe"}, {"-r"}, {"A:DISK1.ARC", true}, {"*.*"}});
    for (const auto& [key, file] : unpacked.files()) s->diskette[key] = *file;
    return s;
  }();
  return *snapshot;
}

// The code of the log's closing lines, which must be there; nullopt when
// they are not.
std::optional<int> closing_code(const std::string& log) {
  constexpr std::string_view kMyexit = "MYEXIT =  : ";
  size_t myexit = log.rfind(kMyexit);
  if (myexit == std::string::npos ||
      log.find("         free memory at exit:  : ", myexit) == std::string::npos ||
      !log.ends_with("\r\n")) {
    return std::nullopt;
  }
  return std::stoi(log.substr(myexit + kMyexit.size()));
}

// The whole program on the sample drives with the input as STANDARD.DRV;
// returns the exit status. What the run held at its end is given back.
int run_on_sample(TestWorld& world, const Snapshot& snapshot, const std::string& input,
                  bool indexed) {
  FakePlatform& platform = world.platform;
  for (const auto& [key, file] : snapshot.files) platform.put_file(key, file.data, file.date_time);
  platform.child = [&snapshot](FakePlatform& p, const std::vector<ChildArgument>& argv) {
    if (argv.size() != 4 || argv[2].text != "A:DISK1.ARC") {
      return ChildOutcome{ChildOutcome::Kind::kExited, 1};
    }
    for (const auto& [key, file] : snapshot.diskette) {
      p.put_file(".\\" + key.substr(key.rfind('\\') + 1), file.data, file.date_time);
    }
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  platform.put_file(kDriver, input);
  platform.change_directory("C:\\");
  world.prepare_run = [indexed](Run& run) { run.conversion.indexes.enabled = indexed; };
  int status = world.run_program();

  Run& run = *world.run;
  require_all_given_back(run);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Snapshot& snapshot = sample();
  const std::string input(reinterpret_cast<const char*>(data), size);
  InputWorld input_world;
  TestWorld& world = *input_world;
  FakePlatform& platform = world.platform;
  int status = run_on_sample(world, snapshot, input, true);
  require(status == kExitCompleted || status == kExitFailed);
  std::optional<int> code = closing_code(world.driver_file("DRVERR.LST"));
  require(code.has_value());
  require(one_of(
      static_cast<StatusCode>(*code),
      {kOk, kDriverNoTable, kSymbolSetNoKeyword, kDriverMainSectionOnly, kDriverMainNoKeyword,
       kSectionNoKeyword, kFontFileUnavailable, kClstListUnavailable, kSlstListUnavailable,
       kDefaultFontFileFailed, kNameListNotOpen, kFontNameNotInList, kPrinterModelNotFound}));
  require((status == kExitCompleted) == (*code == kOk));

  // The driver's place after the exchange.
  std::string first_pass = input;
  std::string last_converted;
  for (const auto& [key, contents] : platform.commits) {
    require(key.starts_with("C:\\QUILLDIR\\") && key.find('\\', 12) == std::string::npos);
    if (key == kDriver) first_pass = contents;
    if (key == kConverted) last_converted = contents;
  }
  require(!platform.has_file(kConverted));
  std::optional<std::string> converted = platform.file(kDriver);
  std::optional<std::string> kept = platform.file(kOld);
  require(converted.has_value() != kept.has_value());
  if (converted) require(*converted == last_converted);
  if (kept) require(*kept == input || *kept == first_pass);

  for (const std::string& key : platform.opened_files()) {
    bool in_driver_dir =
        key.starts_with("C:\\QUILLDIR\\") && key.find('\\', 12) == std::string::npos;
    require(in_driver_dir || key.starts_with("A:\\"));
  }

  InputWorld second_world(1);
  TestWorld& unindexed = *second_world;
  require(run_on_sample(unindexed, snapshot, input, false) == status);
  require(unindexed.platform.printed() == platform.printed());
  require(unindexed.platform.files().size() == platform.files().size());
  for (const auto& [key, file] : platform.files()) {
    std::optional<std::string> same = unindexed.platform.file(key);
    require(same.has_value() && *same == file->data);
  }
  return 0;
}
