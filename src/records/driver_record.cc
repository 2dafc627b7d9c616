// Not built yet: the driver record operations.
#include "records/driver_record.h"

namespace prtupg {

FontEntry::~FontEntry() = default;
FontGroup::~FontGroup() = default;
SymbolSetEntry::~SymbolSetEntry() = default;
std::unique_ptr<SymbolSetEntry> new_symbol_set_entry(Run&) { return nullptr; }
std::unique_ptr<FontEntry> new_font_entry(Run&) { return nullptr; }
std::unique_ptr<FontGroup> new_font_group(Run&) { return nullptr; }
void release_font_list(Run&, std::unique_ptr<FontEntry>&) {}
void release_font_groups(Run&, std::unique_ptr<FontGroup>&) {}
void release_symbol_sets(Run&, std::unique_ptr<SymbolSetEntry>&) {}
void release_driver_record(Run&, DriverRecord&) {}

}  // namespace prtupg
