// Fuzzes the font-name lookup: the input is a .LST file, used as the CLST
// and as the SLST list, read as a file and through its index; the font
// file a matching section names is loaded. Both ways give the same result,
// font file and canonical source name; a name that no section holds gives
// -116 with its two log lines; no file outside the driver directory is
// ever opened; nothing ends the run, and every block is given back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/conversion.h"
#include "convert/font_lists.h"
#include "convert/support_indexes.h"
#include "fuzz_checks.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"

namespace {

using namespace prtupg;

struct Source {
  const char* name;  // SRCN
  const char* file;  // SRCF, or null
};

constexpr Source kSources[] = {
    {"\"Cart\"", nullptr},
    {"\"Pluggable No. 1318010\"", nullptr},
    {"\"Soft\"", "\"S\""},
    {"\"Pl\"", "\"S\""},
};

// What looking the source up gives: the result, the font file, the source
// name the font is left with.
struct Found {
  int result;
  std::string font_file;
  std::string source_name;
  bool operator==(const Found&) const = default;
};

Found find(TestWorld& world, NameLists& lists, const Source& source) {
  Run& run = *world.run;
  FontEntry font;
  font.strings[kSRCN] = make_text(run.memory, source.name);
  if (source.file != nullptr) font.strings[kSRCF] = make_text(run.memory, source.file);
  const std::string log_before = world.driver_file("DRVERR.LST");
  Found found{0, "", ""};
  Status status = find_font_file(run.conversion, lists, font, &found.font_file);
  require(!status.ends_run());
  found.result = status.code();
  require(font.strings[kSRCN].has_value());
  found.source_name = font.strings[kSRCN]->view();
  const int in_list = source.file != nullptr ? kFoundInSlst : kFoundInClst;
  require(found.result == in_list || found.result == kFontNameNotInList);
  const std::string log_lines =
      found.result == kFontNameNotInList
          ? "Font name failure on  : 0\r\n" + found.source_name + " : 0\r\n"
          : "";
  require(world.driver_file("DRVERR.LST") == log_before + log_lines);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputWorld input_world;
  TestWorld& world = *input_world;
  FakePlatform& platform = world.platform;
  platform.put_file("C:\\QUILLDIR\\FUZZ.LST",
                    std::string(reinterpret_cast<const char*>(data), size));
  platform.put_file("C:\\QUILLDIR\\CARTA.FFF", "S-FS: :\"A\"\r\n-\r\nS-FS: :\"B\"\r\nEND\r\n");
  platform.put_file("C:\\X.FFF", "S-FS: :\"Outside\"\r\nEND\r\n");
  platform.put_file("C:\\QUILLDIR\\SUB\\X.FFF", "S-FS: :\"Below\"\r\nEND\r\n");
  Run& run = *world.run;
  run.conversion.default_font_name = "DEFAULT";
  const long charged_at_start = run.memory.charged();

  NameLists files;
  files.clst = platform.open_file("C:\\QUILLDIR\\FUZZ.LST", OpenMode::kRead, FileMode::kBinary);
  files.slst = platform.open_file("C:\\QUILLDIR\\FUZZ.LST", OpenMode::kRead, FileMode::kBinary);
  std::optional<StatusCode> ended = ending_of(world, [&] {
    NameLists indexes;
    require(index_name_list(run.conversion, "FUZZ", &indexes.clst_index).ok());
    require(indexes.clst_index != nullptr);
    indexes.slst_index = indexes.clst_index;
    std::unique_ptr<FontEntry> fonts;
    for (const Source& source : kSources) {
      Found found = find(world, files, source);
      require(find(world, indexes, source) == found);
      if (found.result != kFontNameNotInList) {
        Status status = load_font_file(run.diskettes, fonts, found.font_file);
        require(!status.ends_run());
        StatusCode loaded = status.code();
        require(loaded == kOk || loaded == kFontFileUnavailable || loaded == kSectionNoKeyword);
      }
    }
    release_font_list(run.memory, fonts);
  });
  require(!ended);
  require(run.memory.charged() == charged_at_start);
  for (const std::string& key : platform.opened_files()) {
    require(key.starts_with("C:\\QUILLDIR\\") && key.find('\\', 12) == std::string::npos);
  }
  return 0;
}
