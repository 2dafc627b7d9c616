// Runs the whole program in-process ("PRTUPG C: A:") on a world the input
// makes (fuzz_world.h): the catalogue, the drivers and support files of
// C:\QUILLDIR, the archives the fetches unpack, the extractor's failures,
// the diskettes inserted at a prompt and the keys typed. Whatever the
// input, the run ends through the termination path with 0 or 2 and a
// status code the program has, a code of 0 or more with STANDARD.DRV left
// exactly when it exits 0; it changes no file but those of the driver
// directory and the log of the start directory; every driver ends as
// NAME.DRV, as found or converted, or as NAME.OLD with the bytes the user
// had (a driver that fails its second pass too); the extractor is run only on a
// catalogue's archive that is a plain file name, and a prompt asks only
// for a catalogue's label; a disk that ran full during an unpacking brings
// the recommendation; and what the run holds at its end gives every block
// back. A second run without the support files' indexes leaves the same
// drives, log and screen.
//
// libFuzzer dictionary: fuzz/world.dict
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "commands/status_explanations.h"
#include "fuzz_checks.h"
#include "fuzz_world.h"
#include "platform/dos_names.h"

namespace {

using namespace prtupg;

constexpr std::string_view kDriverDir = "C:\\QUILLDIR\\";

// The code of the closing lines of the log, which a run that ends through
// the termination path writes; nullopt when they are not there.
std::optional<int> closing_code(const std::string& log) {
  constexpr std::string_view kMyexit = "MYEXIT =  : ";
  size_t myexit = log.rfind(kMyexit);
  if (myexit == std::string::npos ||
      log.find("         free memory at exit:  : ", myexit) == std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(log.substr(myexit + kMyexit.size()));
}

bool in_driver_dir(const std::string& key) {
  return key.starts_with(kDriverDir) && key.find('\\', kDriverDir.size()) == std::string::npos;
}

// The whole program on the world loaded, with the indexes on or off.
// What the run holds at its end gives every block back.
struct Ended {
  int status = 0;
  std::set<std::string> archives;  // "A:NAME" of the catalogue's plain archive names
  std::set<std::string> labels;    // the catalogue's labels
};

Ended run_loaded(TestWorld& world, bool indexed) {
  world.prepare_run = [indexed](Run& run) { run.conversion.indexes.enabled = indexed; };
  Ended ended;
  ended.status = world.run_program();
  require(world.platform.exit_status.has_value());
  Run& run = *world.run;
  for (const DisketteEntry* d = run.diskettes.catalogue.diskette_list.get(); d; d = d->next.get()) {
    if (is_valid_dos_name(d->archive)) ended.archives.insert("A:" + d->archive);
    ended.labels.insert(d->label);
  }
  require_all_given_back(run);
  return ended;
}

// The contents the run may leave under each driver's base name: as the
// user had it (the only contents NAME.OLD may hold), or as the run
// committed it; drivers whose base name the input or an archive also gives
// to a .OLD or .$$$ file are left out.
struct DriverContents {
  std::set<std::string> original;
  std::set<std::string> committed;
};
struct DriverPlaces {
  std::map<std::string, DriverContents> contents;  // by base name
};

DriverPlaces driver_places(const WorldInput& input, const FakePlatform& platform) {
  DriverPlaces places;
  std::set<std::string> other_names;  // base names of .OLD and .$$$ files, members' names
  auto base_of = [](const std::string& name) { return name.substr(0, name.rfind('.')); };
  for (const WorldFile& file : input.driver_directory) {
    std::string name = dos_upper(file.name);
    if (!is_valid_dos_name(name)) continue;
    if (name.ends_with(".DRV")) {
      places.contents[base_of(name)].original.insert(file.data);
    } else if (name.ends_with(".OLD") || name.ends_with(".$$$")) {
      other_names.insert(base_of(name));
    }
  }
  for (const auto& [archive, contents] : input.archives) {
    for (const WorldFile& member : contents.members)
      other_names.insert(base_of(dos_upper(member.name)));
  }
  for (const std::string& base : other_names) places.contents.erase(base);
  // What the run committed: the converted driver.
  for (const auto& [key, data] : platform.commits) {
    if (!in_driver_dir(key)) continue;
    std::string name = key.substr(kDriverDir.size());
    auto place = places.contents.find(base_of(name));
    if (place != places.contents.end()) place->second.committed.insert(data);
  }
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WorldInput input = parse_world(std::string_view(reinterpret_cast<const char*>(data), size));
  InputWorld input_world;
  TestWorld& world = *input_world;
  FakePlatform& platform = world.platform;
  load_world(world, input);
  const std::map<std::string, std::string> diskette_before = drive_files(platform, 'A');
  const std::map<std::string, std::string> disk_before = drive_files(platform, 'C');
  const Ended ended = run_loaded(world, true);
  const int status = ended.status;
  require(status == kExitCompleted || status == kExitFailed);

  // The log: in the driver directory once the run entered it, else in the
  // start directory.
  std::optional<int> code =
      closing_code(platform.file(std::string(kDriverDir) + "DRVERR.LST").value_or(""));
  if (!code) code = closing_code(platform.file("C:\\DRVERR.LST").value_or(""));
  require(code.has_value());
  require(*code == 0 || find_status_explanation(*code) != nullptr);
  require((status == kExitCompleted) ==
          (*code >= 0 && platform.has_file(std::string(kDriverDir) + "STANDARD.DRV")));

  // Nothing changed outside the driver directory but the start
  // directory's log; on the diskette drive only the diskettes inserted.
  const std::map<std::string, std::string> disk_after = drive_files(platform, 'C');
  for (const auto& [key, file] : disk_after) {
    auto before = disk_before.find(key);
    if (before != disk_before.end() && before->second == file) continue;
    require(in_driver_dir(key) || key == "C:\\DRVERR.LST");
  }
  for (const auto& [key, file] : disk_before) {
    require(disk_after.count(key) != 0 || in_driver_dir(key));
  }
  for (const auto& [key, file] : drive_files(platform, 'A')) {
    auto before = diskette_before.find(key);
    auto archive = input.archives.find(key.substr(3));
    require((before != diskette_before.end() && before->second == file) ||
            (archive != input.archives.end() && archive->second.inserted_at_wait > 0));
  }
  require(drive_files(platform, 'Z').empty() && platform.private_folders_made == 0);

  // Every driver in one place, with contents the run may leave.
  for (const auto& [base, contents] : driver_places(input, platform).contents) {
    const std::string path = std::string(kDriverDir) + base;
    std::optional<std::string> converted = platform.file(path + ".DRV");
    std::optional<std::string> kept = platform.file(path + ".OLD");
    require(!platform.has_file(path + ".$$$"));
    require(converted.has_value() != kept.has_value());
    if (kept) {
      require(contents.original.count(*kept) != 0);
    } else {
      require(contents.original.count(*converted) != 0 ||
              contents.committed.count(*converted) != 0);
    }
  }

  // The extractor only on the catalogue's archives, the prompts only for
  // its labels.
  bool disk_ran_full = false;
  for (const std::vector<ChildArgument>& argv : platform.child_runs) {
    require(argv.size() == 4 && argv[0].text == "pkxarc.exe" && argv[1].text == "-r" &&
            argv[2].is_dos_path && argv[3].text == "*.*");
    require(ended.archives.count(argv[2].text) != 0);
    auto archive = input.archives.find(dos_upper(argv[2].text.substr(2)));
    disk_ran_full |= archive != input.archives.end() && archive->second.outcome &&
                     archive->second.outcome->kind == ChildOutcome::Kind::kExited &&
                     archive->second.outcome->status == 7;
  }
  const std::string& printed = platform.printed();
  constexpr std::string_view kInsert = "Insert Diskette ";
  for (size_t at = printed.find(kInsert); at != std::string::npos;
       at = printed.find(kInsert, at + 1)) {
    size_t end = printed.find(" in drive A:", at);
    require(end != std::string::npos);
    require(ended.labels.count(printed.substr(at + kInsert.size(), end - at - kInsert.size())) !=
            0);
  }
  if (disk_ran_full) require(printed.find("Recommendation:") != std::string::npos);

  InputWorld second_world(1);
  TestWorld& unindexed = *second_world;
  load_world(unindexed, input);
  require(run_loaded(unindexed, false).status == status);
  require(unindexed.platform.printed() == printed);
  for (char drive : {'A', 'C'}) {
    require(drive_files(unindexed.platform, drive) == drive_files(platform, drive));
  }
  return 0;
}
