// Fuzzes the printer lookup: the input is PRINTER.MFG, searched from its
// start for a fixed driver's manufacturer and model, whose strings are then
// copied into the driver; twice, and each time once reading the file and
// once through its index. Both ways find the same model with the same
// strings; a model found has the driver's MFG and MOD, and without one no
// model string is left; the copies give the driver the model's strings.
// Nothing ends the run, and every block is given back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/conversion.h"
#include "convert/printer_lookup.h"
#include "fuzz_checks.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"

namespace {

using namespace prtupg;

std::optional<std::string> text_of(const TextSlot& slot) {
  return slot ? std::optional<std::string>(slot->view()) : std::nullopt;
}

// What a lookup leaves for the conversion.
struct Lookup {
  bool found = false;
  std::optional<std::string> maker;
  std::array<std::optional<std::string>, 6> strings;
  int16_t cart = 0;  // only when found
  bool operator==(const Lookup&) const = default;
};

Lookup look_up(Conversion& conversion, const DriverRecord& record, bool indexed) {
  conversion.indexes.enabled = indexed;
  if (!indexed) require(conversion.mfg_file->rewind());
  release_model_strings(conversion);
  Lookup lookup;
  Status status = find_printer_model(conversion, record);
  require(!status.ends_run());
  lookup.found = status.ok();
  lookup.maker = text_of(conversion.mfg_name);
  for (size_t i = 0; i < lookup.strings.size(); ++i) {
    lookup.strings[i] = text_of(conversion.model_strings[i]);
  }
  if (lookup.found) {
    lookup.cart = conversion.model_values[0];
    require(lookup.maker == text_of(record.strings[kMFG]));
    require(lookup.strings[kModelMOD] == text_of(record.strings[kMOD]));
  } else {
    for (const std::optional<std::string>& text : lookup.strings) require(!text);
  }
  return lookup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputWorld input_world;
  TestWorld& world = *input_world;
  world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG",
                          std::string(reinterpret_cast<const char*>(data), size));
  Run& run = *world.run;
  Conversion& conversion = run.conversion;
  const long charged_at_start = run.memory.charged();
  conversion.mfg_file = world.platform.open_file("C:\\QUILLDIR\\PRINTER.MFG", OpenMode::kReadUpdate,
                                                 FileMode::kBinary);
  require(conversion.mfg_file != nullptr);
  DriverRecord record;
  std::optional<StatusCode> ended = ending_of(world, [&] {
    record.strings[kMFG] = make_text(run.memory, "\"Epson\"");
    record.strings[kMOD] = make_text(run.memory, "\"FX-80\"");
    record.strings[kTBL] = make_text(run.memory, "\"OLD\"");
    for (int pass = 0; pass < 2; ++pass) {
      Lookup read = look_up(conversion, record, false);
      Lookup indexed = look_up(conversion, record, true);
      require(read == indexed);
      if (!read.found) continue;
      const int transfers[][2] = {{kModelTBL, kTBL},
                                  {kModelCLST, kCLST},
                                  {kModelSLST, kSLST},
                                  {kModelFF, kDriverFF},
                                  {kModelDOWN, kDOWN}};
      for (const auto& transfer : transfers) {
        const size_t model_slot = static_cast<size_t>(transfer[0]);
        const size_t record_slot = static_cast<size_t>(transfer[1]);
        const std::optional<std::string> before = text_of(record.strings[record_slot]);
        const TextSlot& model_string = conversion.model_strings[model_slot];
        require(update_model_string(run.memory, model_string, record, transfer[1]) == kOk);
        require(text_of(record.strings[record_slot]) ==
                (model_string ? read.strings[model_slot] : before));
      }
    }
  });
  require(!ended);
  release_model_strings(conversion);
  release_text(conversion.mfg_name);
  release_driver_record(run.memory, record);
  require(run.memory.charged() == charged_at_start);
  return 0;
}
