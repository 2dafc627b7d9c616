// Fuzzes the font-name lookup: the input is a .LST file, used as the CLST
// and as the SLST list; the font file a matching section names is loaded.
// No file outside the driver directory may ever be opened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/font_lists.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/test_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prtupg;
  TestWorld world;
  FakePlatform& platform = world.platform;
  platform.put_file("C:\\QUILLDIR\\FUZZ.LST", std::string(reinterpret_cast<const char*>(data), size));
  platform.put_file("C:\\QUILLDIR\\CARTA.FFF", "S-FS: :\"A\"\r\n-\r\nS-FS: :\"B\"\r\nEND\r\n");
  platform.put_file("C:\\X.FFF", "S-FS: :\"Outside\"\r\nEND\r\n");
  platform.put_file("C:\\QUILLDIR\\SUB\\X.FFF", "S-FS: :\"Below\"\r\nEND\r\n");
  Run& run = *world.run;
  run.conversion.default_font_name = "DEFAULT";

  NameLists lists;
  lists.clst = platform.open_file("C:\\QUILLDIR\\FUZZ.LST", OpenMode::kRead, FileMode::kBinary);
  lists.slst = platform.open_file("C:\\QUILLDIR\\FUZZ.LST", OpenMode::kRead, FileMode::kBinary);
  world.exit_status_of([&] {
    std::unique_ptr<FontEntry> fonts;
    const char* sources[][2] = {
        {"\"Cart\"", nullptr},
        {"\"Pluggable No. 1318010\"", nullptr},
        {"\"Soft\"", "\"S\""},
        {"\"Pl\"", "\"S\""},
    };
    for (const auto& source : sources) {
      FontEntry font;
      font.strings[kSRCN] = make_text(run.memory, source[0]);
      if (source[1] != nullptr) font.strings[kSRCF] = make_text(run.memory, source[1]);
      std::string font_file;
      int found = find_font_file(run.conversion, lists, font, &font_file);
      if (found == kFoundInClst || found == kFoundInSlst) {
        load_font_file(run.diskettes, fonts, font_file);
      }
    }
    release_font_list(run.memory, fonts);
  });
  for (const std::string& key : platform.opened_files()) {
    if (key.rfind("C:\\QUILLDIR\\", 0) != 0 || key.find('\\', 12) != std::string::npos) std::abort();
  }
  return 0;
}
