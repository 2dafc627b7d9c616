#include "support/sample_world.h"

#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace

void load_host_tree(FakePlatform& platform, const std::string& host_folder,
                    const std::string& dos_folder, DosDateTime date_time) {
  namespace fs = std::filesystem;
  platform.add_directory(dos_folder);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(host_folder)) {
    std::string relative = fs::relative(entry.path(), host_folder).string();
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    std::string dos_path = dos_folder;
    if (dos_path.back() != '\\') dos_path += '\\';
    dos_path += dos_upper(relative);
    if (entry.is_directory()) {
      platform.add_directory(dos_path);
    } else if (entry.is_regular_file()) {
      platform.put_file(dos_path, read_host_file(entry.path()), date_time);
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
