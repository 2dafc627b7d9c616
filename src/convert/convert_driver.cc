#include "convert/convert_driver.h"

#include <memory>
#include <string>

#include "base/run_context.h"
#include "convert/canonical_names.h"
#include "convert/conversion.h"
#include "convert/driver_output.h"
#include "convert/font_lists.h"
#include "convert/font_matching.h"
#include "convert/named_support_file.h"
#include "convert/printer_lookup.h"
#include "convert/support_indexes.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

// The model strings copied into a driver, in the order they are copied.
struct ModelTransfer {
  int model_slot;
  int record_slot;
};
constexpr ModelTransfer kModelTransfers[] = {
    {kModelTBL, kTBL},     {kModelCLST, kCLST}, {kModelSLST, kSLST},
    {kModelFF, kDriverFF}, {kModelDOWN, kDOWN},
};

// The working state of one pass. The font lists and the name-list files
// live only within the pass; whichever way the pass ends (a return, or the
// end of the run unwinding in tests), they are released and closed.
struct Pass {
  NameLists lists;
  CandidateList default_fonts;       // the default font file's fonts
  CandidateList named_fonts;         // a font file a name list named
  CandidateList* current = nullptr;  // the candidates for the font in hand
  std::string font_file_name;

  // Makes the default font list current, dropping a list a name list named.
  void use_default_fonts(MemoryBudget& memory) {
    named_fonts.clear(memory);
    current = &default_fonts;
  }

  void release(MemoryBudget& memory) {
    default_fonts.clear(memory);
    named_fonts.clear(memory);
    current = nullptr;
    if (lists.clst) lists.clst->close_after_reading();
    if (lists.slst) lists.slst->close_after_reading();
    lists = NameLists();
  }
};

// The base name a driver string gives: the text between its quotes, or
// nothing when the driver has no such string.
std::string quoted_name(const TextSlot& slot) {
  return slot ? std::string(extract_quoted(slot->view())) : std::string();
}

// Opens the name list a driver string names, as a file or as its index.
// A list that cannot be had gives the end of the run with `failure`.
Status open_name_list(Conversion& conversion, const TextSlot& slot, StatusCode failure,
                      std::unique_ptr<Stream>* file, const IndexedNameList** index) {
  if (!slot) return kOk;
  const MemoryBudget& memory = conversion.context.memory;
  if (conversion.indexes.enabled) {
    Status indexed = index_name_list(conversion, quoted_name(slot), index);
    if (indexed.ends_run()) return indexed;
    return *index != nullptr ? kOk : Status::end_of_run(memory, failure);
  }
  SupportFile opened = open_named_support_file(conversion.diskettes, quoted_name(slot), ".LST");
  if (opened.status.ends_run()) return opened.status;
  *file = std::move(opened.file);
  return *file ? kOk : Status::end_of_run(memory, failure);
}

void show_progress_line(Console& console) {
  console.clear_rows(8, 6, 1, 44);
  console.set_cursor(6, 8);
  console.print("working...           ");
  console.print("\r");
}

void turn_spinner(Console& console, int count) {
  console.set_cursor(20, 8);
  console.put_char_repeat(static_cast<uint8_t>('*' + count % 2), 1);
}

// Replaces every font of the record by its best candidate. Returns 0, the
// code that ends the conversion of this driver, or the end of the run;
// sets *retry when a font found no candidate.
Status replace_fonts(Conversion& conversion, DriverRecord& record, Pass& pass, bool* retry) {
  RunContext& context = conversion.context;
  for (FontGroup* group = record.font_groups.get(); group != nullptr; group = group->next.get()) {
    show_progress_line(context.console);
    int spinner = 0;
    for (FontEntry* font = group->fonts.get(); font != nullptr; font = font->next.get()) {
      turn_spinner(context.console, ++spinner);
      if (font->matched) continue;

      if (pass.lists.any_open()) {
        Status found = find_font_file(conversion, pass.lists, *font, &pass.font_file_name);
        if (found.ends_run() || found.code() < 0) return found;
        if (found == kFontNeedsNoList) {
          pass.use_default_fonts(context.memory);
        } else {
          pass.current = nullptr;
          Status loaded = load_font_candidates(conversion, FontListRole::kNamed,
                                               pass.font_file_name, pass.named_fonts);
          if (!loaded.ok()) return loaded;
          pass.current = &pass.named_fonts;
        }
      } else {
        pass.current = &pass.default_fonts;
      }

      CandidateChoice replacement;
      if (choose_candidate(*font, pass.current, &replacement) == kOk) {
        transfer_candidate(context.memory, *pass.current, replacement, *font);
      } else {
        *retry = true;
      }
    }
  }
  return kOk;
}

// One conversion pass, up to the write. Returns 0 when the record is ready
// to be written, the code that ends this driver's conversion, or the end
// of the run. The first pass reads the driver's file; the second reads the
// first pass's copy of it.
Status convert_pass(Conversion& conversion, DriverRecord& record, std::string_view file_name,
                    const FirstPassCopy* first_pass_copy, bool* retry) {
  bool first_pass = first_pass_copy == nullptr;
  ConversionObserver* observer = conversion.observer;
  RunContext& context = conversion.context;
  Pass pass;

  // Releases the previous driver's contents; a record that holds none is
  // only filled with zeros.
  release_driver_record(context.memory, record);
  record.file_name = std::string(file_name);
  StatusCode read = first_pass ? read_driver(context, record, file_name)
                               : read_driver(context, record, *first_pass_copy);
  if (read != kOk) return Status::end_of_run(context.memory, read);
  if (observer) observer->driver_read(record, first_pass);

  // A manufacturers file that cannot be read from its start cannot be searched.
  if (conversion.mfg_file && !conversion.mfg_file->rewind()) {
    return Status::end_of_run(context.memory, kMfgFileUnavailable);
  }
  release_model_strings(conversion);

  if (canonicalise_slot(context.memory, record.strings[kMFG], kManufacturerTable) != kOk ||
      canonicalise_slot(context.memory, record.strings[kMOD], kManufacturerTable) != kOk) {
    return kNoMemoryForNameCopy;
  }

  Status looked_up = find_printer_model(conversion, record);
  if (looked_up.ends_run()) return looked_up;
  bool found = looked_up.ok();
  if (observer) observer->printer_looked_up(record, found);
  if (!found) return kPrinterModelNotFound;
  for (const ModelTransfer& transfer : kModelTransfers) {
    const TextSlot& model_string =
        conversion.model_strings[static_cast<size_t>(transfer.model_slot)];
    if (update_model_string(context.memory, model_string, record, transfer.record_slot) != kOk) {
      return kModelStringNoMemory;
    }
  }
  release_model_strings(conversion);
  if (observer) observer->model_copied(record);

  conversion.default_font_name = quoted_name(record.strings[kDriverFF]);
  Status loaded = load_font_candidates(conversion, FontListRole::kDefault,
                                       conversion.default_font_name, pass.default_fonts);
  if (loaded.ends_run()) return loaded;
  if (!loaded.ok()) return Status::end_of_run(context.memory, kDefaultFontFileFailed);
  Status opened = open_name_list(conversion, record.strings[kCLST], kClstListUnavailable,
                                 &pass.lists.clst, &pass.lists.clst_index);
  if (opened.ok()) {
    opened = open_name_list(conversion, record.strings[kSLST], kSlstListUnavailable,
                            &pass.lists.slst, &pass.lists.slst_index);
  }
  if (!opened.ok()) return opened;

  Status replaced = replace_fonts(conversion, record, pass, retry);
  // The end of the run comes before the name lists are closed, as when
  // the run ended where the failure was met.
  if (replaced.ends_run()) return replaced;
  pass.release(context.memory);
  if (observer && replaced == kOk) observer->fonts_matched(record, first_pass);
  return replaced;
}

}  // namespace

Status convert_driver(Conversion& conversion, DriverRecord& record, std::string_view file_name) {
  bool retry = false;
  Status converted = convert_pass(conversion, record, file_name, nullptr, &retry);
  if (!converted.ok()) return converted;
  if (!retry) return write_converted_driver(conversion.context, record, nullptr);
  // A font found no candidate: the driver as converted so far is converted
  // once more. NAME.DRV stays as it was found until the second pass's
  // NAME.$$$ replaces it; when the second pass fails, the copy is dropped.
  FirstPassCopy copy;
  StatusCode written = write_converted_driver(conversion.context, record, &copy);
  if (written != kOk) return written;
  converted = convert_pass(conversion, record, file_name, &copy, &retry);
  if (!converted.ok()) return converted;
  return write_converted_driver(conversion.context, record, nullptr);
}

}  // namespace prtupg
