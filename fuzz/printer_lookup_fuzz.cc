// Fuzzes the printer lookup: the input is PRINTER.MFG, searched for a fixed
// driver's manufacturer and model, whose strings are then copied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/printer_lookup.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/test_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prtupg;
  TestWorld world;
  world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG",
                          std::string(reinterpret_cast<const char*>(data), size));
  Run& run = *world.run;
  Conversion& conversion = run.conversion;
  conversion.mfg_file =
      world.platform.open_file("C:\\QUILLDIR\\PRINTER.MFG", OpenMode::kReadUpdate, FileMode::kBinary);
  DriverRecord record;
  world.exit_status_of([&] {
    record.strings[kMFG] = make_text(run.memory, "\"Epson\"");
    record.strings[kMOD] = make_text(run.memory, "\"FX-80\"");
    record.strings[kTBL] = make_text(run.memory, "\"OLD\"");
    for (int pass = 0; pass < 2; ++pass) {
      conversion.mfg_file->rewind();
      release_model_strings(conversion);
      if (find_printer_model(conversion, record)) {
        const int transfers[][2] = {{kModelTBL, kTBL},     {kModelCLST, kCLST},
                                    {kModelSLST, kSLST},   {kModelFF, kDriverFF},
                                    {kModelDOWN, kDOWN}};
        for (const auto& transfer : transfers) {
          const TextSlot& model_string =
              conversion.model_strings[static_cast<size_t>(transfer[0])];
          update_model_string(run.memory, model_string, record, transfer[1]);
        }
      }
      release_model_strings(conversion);
    }
  });
  return 0;
}
