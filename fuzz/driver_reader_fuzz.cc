// Reads a fuzzed driver file; a driver that reads completely is written
// back, read again and written again, which must give the same file, and a
// write on a full disk must leave the driver as it was. A driver that does
// not read fails with one of the codes its text can cause, nothing ends
// the run, and every block is given back.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"

namespace {

using namespace prtupg;

constexpr const char* kPath = "C:\\QUILLDIR\\FUZZ.DRV";

bool is_marker(std::string_view line) { return line.starts_with('#') || line.starts_with('-'); }

// Whether the written file can be read back as it was written: every line
// fits in one piece of the reader (a line end split off is harmless). No
// section is ever written empty.
bool reads_back(std::string_view text) {
  std::string_view previous = "#";
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return true;
    std::string_view line = text.substr(0, end);
    if (line.size() > kLinePieceBytes) return false;
    require(!(is_marker(previous) && (is_marker(line) || line.empty())));
    previous = line;
    text.remove_prefix(end + 2);
  }
  return true;
}

void round_trip(TestWorld& world, const DriverRecord& record) {
  Run& run = *world.run;
  std::string driver = *world.platform.file(kPath);
  FirstPassCopy copy;
  require(write_driver(run, record, &copy) == kOk);
  require(*world.platform.file(kPath) == driver);
  const std::string written = copy.text;
  if (!reads_back(written)) return;

  DriverRecord again;
  again.file_name = "FUZZ.DRV";
  require(read_driver(run, again, copy) == kOk);
  FirstPassCopy second;
  require(write_driver(run, again, &second) == kOk);
  require(second.text == written);

  // A full disk: the in-place write fails and the driver stays; the
  // normal write fails, leaves no FUZZ.$$$ and keeps the driver.
  world.platform.set_disk_capacity(world.platform.disk_used() + written.size() / 2);
  require(write_driver(run, again, &second) == kWriteFailed);
  require(*world.platform.file(kPath) == driver);
  require(write_driver(run, again, nullptr) == kFinalWriteFailed);
  require(!world.platform.has_file("C:\\QUILLDIR\\FUZZ.$$$"));
  require(*world.platform.file(kPath) == driver);
  world.platform.set_disk_capacity(std::nullopt);

  require(write_driver(run, again, nullptr) == kOk);
  require(*world.platform.file("C:\\QUILLDIR\\FUZZ.$$$") == written);
  // The driver is its caller's to remove.
  require(*world.platform.file(kPath) == driver);
  release_driver_record(run.memory, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputWorld input_world;
  TestWorld& world = *input_world;
  Run& run = *world.run;
  run.memory.set_total(1L << 30);
  long charged = run.memory.charged();
  world.platform.put_file(kPath, std::string_view(reinterpret_cast<const char*>(data), size));

  const int open_streams = world.platform.open_streams();
  DriverRecord record;
  record.file_name = "FUZZ.DRV";
  std::optional<StatusCode> ended = ending_of(world, [&] {
    StatusCode status = read_driver(run, record, "FUZZ.DRV");
    require(one_of(status, {kOk, kDriverNoTable, kSymbolSetNoKeyword, kDriverMainSectionOnly,
                            kDriverMainNoKeyword, kSectionNoKeyword}));
    require(record.holds_driver == (status == kOk));
    if (status == kOk) round_trip(world, record);
  });
  require(!ended);
  require(world.platform.open_streams() == open_streams);  // every file closed
  release_driver_record(run.memory, record);
  require(run.memory.charged() == charged);
  return 0;
}
