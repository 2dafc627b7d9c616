#include "convert/printer_lookup.h"

#include <span>

#include "convert/support_indexes.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "run/terminate_run.h"

namespace prtupg {

namespace {

bool same_text(const TextSlot& a, const TextSlot& b) { return a && b && a->str() == b->str(); }

}  // namespace

void release_model_strings(Run& run) {
  for (TextSlot& slot : run.model_strings) release_text(slot);
}

bool find_printer_model(Run& run, const DriverRecord& record) {
  if (run.indexes.enabled) return find_printer_model_indexed(run, record);
  if (!run.mfg_file) return false;
  Stream& file = *run.mfg_file;
  int end_kind = kSectionEndedAtHash;
  while (end_kind == kSectionEndedAtHash) {
    // Each manufacturer section names its own manufacturer: a section whose
    // MFG line gives no value must not inherit the previous name.
    release_text(run.mfg_name);
    end_kind = read_keyword_section(run, file, maker_string_keywords, maker_value_keywords,
                                    std::span<TextSlot>(&run.mfg_name, 1), {});
    if (file.read_failed()) terminate_run(run, kMfgFileUnavailable);
    bool maker_matches = same_text(run.mfg_name, record.strings[kMFG]);
    while (end_kind == kSectionEndedAtDash) {
      run.model_values.fill(0);
      end_kind = read_keyword_section(run, file, model_string_keywords, model_value_keywords,
                                      run.model_strings, run.model_values);
      // A file read only in part cannot be had: its rest may hold the model.
      if (file.read_failed()) terminate_run(run, kMfgFileUnavailable);
      if (maker_matches && same_text(run.model_strings[kModelMOD], record.strings[kMOD])) {
        return true;
      }
      release_model_strings(run);
    }
  }
  return false;
}

StatusCode update_model_string(Run& run, const TextSlot& model_string, DriverRecord& record,
                               int slot) {
  if (!model_string) return kOk;
  TextSlot& target = record.strings[static_cast<size_t>(slot)];
  if (same_text(target, model_string)) return kOk;
  release_text(target);
  target = make_text(run, model_string->view());
  return target ? kOk : kNoMemoryForModelCopy;
}

}  // namespace prtupg
