/*
 * Searches the manufacturers file, section by section, for the model a driver record names, and
 * copies single model strings into a record. The search leaves its result in the Conversion, in
 * mfg_name and model_strings, and those strings stay there until release_model_strings empties
 * them. With indexes enabled the search is handed over whole to the indexed lookup.
 */
#include "convert/printer_lookup.h"

#include <span>

#include "base/run_context.h"
#include "convert/conversion.h"
#include "convert/support_indexes.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

bool same_text(const TextSlot& a, const TextSlot& b) { return a && b && a->view() == b->view(); }

}  // namespace

void release_model_strings(Conversion& conversion) {
  for (TextSlot& slot : conversion.model_strings) release_text(slot);
}

Status find_printer_model(Conversion& conversion, const DriverRecord& record) {
  if (conversion.indexes.enabled) return find_printer_model_indexed(conversion, record);
  if (!conversion.mfg_file) return kPrinterModelNotFound;
  MemoryBudget& memory = conversion.context.memory;
  Stream& file = *conversion.mfg_file;
  // Starting as if a block had just ended lets the first manufacturer go through the same loop. An
  // end other than the two markers stops the search.
  int end_kind = kSectionEndedAtHash;
  while (end_kind == kSectionEndedAtHash) {
    // Each manufacturer section names its own manufacturer: a section whose
    // MFG line gives no value must not inherit the previous name.
    release_text(conversion.mfg_name);
    end_kind = read_keyword_section(memory, file, maker_string_keywords, maker_value_keywords,
                                    std::span<TextSlot>(&conversion.mfg_name, 1), {});
    if (file.read_failed()) return Status::end_of_run(memory, kMfgFileUnavailable);
    // The models of another manufacturer are still read and released, since that is the way to the
    // next block.
    bool maker_matches = same_text(conversion.mfg_name, record.strings[kMFG]);
    while (end_kind == kSectionEndedAtDash) {
      // A value this section does not give must not carry over from the previous model.
      conversion.model_values.fill(0);
      end_kind = read_keyword_section(memory, file, model_string_keywords, model_value_keywords,
                                      conversion.model_strings, conversion.model_values);
      // A file read only in part cannot be had: its rest may hold the model.
      if (file.read_failed()) return Status::end_of_run(memory, kMfgFileUnavailable);
      if (maker_matches && same_text(conversion.model_strings[kModelMOD], record.strings[kMOD])) {
        return kOk;
      }
      release_model_strings(conversion);
    }
  }
  return kPrinterModelNotFound;
}

StatusCode update_model_string(MemoryBudget& memory, const TextSlot& model_string,
                               DriverRecord& record, int slot) {
  if (!model_string) return kOk;
  TextSlot& target = record.strings[static_cast<size_t>(slot)];
  if (same_text(target, model_string)) return kOk;
  // The old text goes before the copy is made, so a failed copy leaves the slot empty.
  release_text(target);
  target = make_text(memory, model_string->view());
  return target ? kOk : kNoMemoryForModelCopy;
}

}  // namespace prtupg
