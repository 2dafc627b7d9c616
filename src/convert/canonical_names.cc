#include "convert/canonical_names.h"

#include <span>

namespace prtupg {

namespace {

int replace_from(std::span<const NameRename> table, std::string_view& name) {
  for (const NameRename& rename : table) {
    if (name == rename.variant) {
      name = rename.canonical;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int canonicalise_name(std::string_view& name, int table) {
  switch (table) {
    case kManufacturerTable:
      return replace_from(manufacturer_renames, name);
    case kCartridgeTable:
      return replace_from(cartridge_renames, name);
    default:
      return 0;
  }
}

StatusCode canonicalise_slot(MemoryBudget& memory, TextSlot& slot, int table) {
  if (!slot) return kOk;
  std::string_view name = slot->view();
  if (canonicalise_name(name, table) == 0) return kOk;
  // The variant goes first; its copy then takes the slot.
  release_text(slot);
  slot = make_text(memory, name);
  return slot ? kOk : kNoMemoryForNameCopy;
}

}  // namespace prtupg
