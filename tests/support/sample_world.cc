#include "support/sample_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/dos_names.h"

#ifndef PRTUPG_SOURCE_DIR
#define PRTUPG_SOURCE_DIR "."
#endif

namespace prtupg {

namespace {

std::string read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder or a file under a host folder: its path from there in DOS form
// (capitals, backslashes) and a file's contents.
struct HostTreeEntry {
  std::string relative;
  bool is_directory = false;
  std::string data;
};

// The entries under the host folder, read from the disk once per process:
// the sweeps load the same trees for thousands of runs.
const std::vector<HostTreeEntry>& host_tree(const std::string& host_folder) {
  namespace fs = std::filesystem;
  static std::map<std::string, std::vector<HostTreeEntry>> trees;
  auto [it, added] = trees.try_emplace(host_folder);
  if (!added) return it->second;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(host_folder)) {
    std::string relative = fs::relative(entry.path(), host_folder).string();
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    if (entry.is_directory()) {
      it->second.push_back({dos_upper(relative), true, ""});
    } else if (entry.is_regular_file()) {
      it->second.push_back({dos_upper(relative), false, read_host_file(entry.path())});
    }
  }
  return it->second;
}

}  // namespace

void load_host_tree(FakePlatform& platform, const std::string& host_folder,
                    const std::string& dos_folder, DosDateTime date_time) {
  platform.add_directory(dos_folder);
  for (const HostTreeEntry& entry : host_tree(host_folder)) {
    std::string dos_path = dos_folder;
    if (dos_path.back() != '\\') dos_path += '\\';
    dos_path += entry.relative;
    if (entry.is_directory) {
      platform.add_directory(dos_path);
    } else {
      platform.put_file(dos_path, entry.data, date_time);
    }
  }
}

void load_sample_world(FakePlatform& platform) {
  const std::string examples = std::string(PRTUPG_SOURCE_DIR) + "/examples";
  platform.add_drive('C');
  platform.add_drive('A');
  load_host_tree(platform, examples + "/C", "C:\\", DosDateTime{});
  load_host_tree(platform, examples + "/A", "A:\\", DosDateTime{});
  // The support files the catalogue lists carry its stamps.
  for (const char* name : {"C:\\QUILLDIR\\PRINTER.MFG", "C:\\QUILLDIR\\EPSFONT.FFF"}) {
    if (FakeFile* file = platform.file_entry(name)) file->date_time = kSampleTime;
  }
  std::string diskette = examples + "/diskette";
  platform.child = [diskette](FakePlatform& p, const std::vector<ChildArgument>& argv) {
    if (argv.size() != 4 || argv[2].text != "A:DISK1.ARC" || !p.has_file("A:\\DISK1.ARC")) {
      return ChildOutcome{ChildOutcome::Kind::kExited, 1};
    }
    load_host_tree(p, diskette, ".", kSampleTime);
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  platform.select_drive(2);
  platform.change_directory("C:\\");
}

}  // namespace prtupg
