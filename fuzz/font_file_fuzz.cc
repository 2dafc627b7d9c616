// Fuzzes font-file loading and font matching: the input is a .FFF file,
// loaded as a candidate list; a few driver fonts choose from it and take
// over their choice.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/font_lists.h"
#include "convert/font_matching.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/test_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prtupg;
  TestWorld world;
  world.platform.put_file("C:\\QUILLDIR\\FUZZ.FFF",
                          std::string(reinterpret_cast<const char*>(data), size));
  Run& run = *world.run;
  world.exit_status_of([&] {
    std::unique_ptr<FontEntry> candidates;
    load_font_file(run.diskettes, candidates, "FUZZ");
    struct DriverFont {
      const char* tf;
      const char* fs;
      const char* ss;
      int16_t ht;
      int16_t orientation;
    } fonts[] = {
        {nullptr, nullptr, nullptr, 12, 0},
        {"\"Roman\"", "\"Pica\"", "\"US\"", -32768, 0},
        {"\"Roman\"", nullptr, nullptr, 32767, 1},
        {nullptr, "\"Elite\"", "\"UK\"", 10, 0},
    };
    for (const DriverFont& wanted : fonts) {
      FontEntry font;
      if (wanted.tf != nullptr) font.strings[kTF] = make_text(run.memory, wanted.tf);
      if (wanted.fs != nullptr) font.strings[kFS] = make_text(run.memory, wanted.fs);
      if (wanted.ss != nullptr) font.strings[kStringSS] = make_text(run.memory, wanted.ss);
      font.values[kHT] = wanted.ht;
      font.values[kOR] = wanted.orientation;
      FontEntry* choice = nullptr;
      if (choose_font(font, candidates.get(), &choice) == kOk) {
        transfer_font(run.memory, *choice, font);
      }
    }
    release_font_list(run.memory, candidates);
  });
  return 0;
}
