// Runs the whole program in-process on the sample drives with the input as
// the one driver, STANDARD.DRV: reading, canonical names, printer lookup,
// name lists, font matching, the writes and the exchange all meet the
// fuzzed text. Whatever the input, the run ends through the termination
// path, the driver ends up as NAME.DRV (converted, as last written to
// NAME.$$$) or NAME.OLD (as read, or as its first pass wrote it back), and
// no file outside the driver directory and the diskette is opened.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "support/sample_world.h"
#include "support/test_world.h"

namespace {

using namespace prtupg;

constexpr const char* kDriver = "C:\\QUILLDIR\\STANDARD.DRV";
constexpr const char* kOld = "C:\\QUILLDIR\\STANDARD.OLD";
constexpr const char* kConverted = "C:\\QUILLDIR\\STANDARD.$$$";

void check(bool condition) {
  if (!condition) std::abort();
}

struct Snapshot {
  std::map<std::string, FakeFile> files;  // the sample drives but their drivers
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

bool ends_with_closing_lines(const std::string& log) {
  size_t myexit = log.rfind("MYEXIT =  : ");
  return myexit != std::string::npos &&
         log.find("         free memory at exit:  : ", myexit) != std::string::npos &&
         log.ends_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Snapshot& snapshot = sample();
  TestWorld world;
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
  const std::string input(reinterpret_cast<const char*>(data), size);
  platform.put_file(kDriver, input);
  platform.change_directory("C:\\");

  int status = world.run_program();
  check(status == 0 || status == 2);
  check(ends_with_closing_lines(platform.file("C:\\QUILLDIR\\DRVERR.LST").value_or("")));

  // The driver's place after the exchange.
  std::string first_pass = input;
  std::string last_converted;
  for (const auto& [key, contents] : platform.commits) {
    check(key.starts_with("C:\\QUILLDIR\\") && key.find('\\', 12) == std::string::npos);
    if (key == kDriver) first_pass = contents;
    if (key == kConverted) last_converted = contents;
  }
  check(!platform.has_file(kConverted));
  std::optional<std::string> converted = platform.file(kDriver);
  std::optional<std::string> kept = platform.file(kOld);
  check(converted.has_value() != kept.has_value());
  if (converted) check(*converted == last_converted);
  if (kept) check(*kept == input || *kept == first_pass);

  for (const std::string& key : platform.opened_files()) {
    bool in_driver_dir = key.starts_with("C:\\QUILLDIR\\") && key.find('\\', 12) == std::string::npos;
    check(in_driver_dir || key.starts_with("A:\\"));
  }
  return 0;
}
