// The canonical forms of manufacturer, model and cartridge names. Drivers
// may carry a name in a variant form; the lookups compare names exactly, so
// a variant is replaced by its canonical form first.
#ifndef PRTUPG_CONVERT_CANONICAL_NAMES_H_
#define PRTUPG_CONVERT_CANONICAL_NAMES_H_

#include <array>
#include <string_view>

#include "base/memory_guard.h"
#include "base/status_codes.h"

namespace prtupg {

// A canonical name and the variant it replaces, both with their quotes.
struct NameRename {
  std::string_view canonical;
  std::string_view variant;
};

// Table 0: manufacturer and model names.
inline constexpr std::array<NameRename, 4> manufacturer_renames = {{
    {"\"Epson\"", "\"Epson X\""},
    {"\"Epson\"", "\"Epson Q\""},
    {"\"292/293/294 IBM\"", "\"292/293 IBM\""},
    {"\"P9XL Pinwriters (P 960/965)\"", "\"P9 XL Pinwriters (P 960/965)\""},
}};

// Table 1: font source (cartridge) names.
inline constexpr std::array<NameRename, 5> cartridge_renames = {{
    {"\"Pluggable Cartridge No. 1318010\"", "\"Pluggable No. 1318010\""},
    {"\"Pluggable Cartridge No. 1318030\"", "\"Pluggable No. 1318030\""},
    {"\"Pluggable Cartridge No. 1318040\"", "\"Pluggable No. 1318040\""},
    {"\"Pluggable Cartridge No. 1318050\"", "\"Pluggable No. 1318050\""},
    {"\"Pluggable Cartridge No. 1318060\"", "\"Pluggable No. 1318060\""},
}};

inline constexpr int kManufacturerTable = 0;
inline constexpr int kCartridgeTable = 1;

// When the name equals a variant of the table (exactly, quotes and case
// included), makes it designate that variant's canonical name (a constant
// text) and returns 1; otherwise returns 0 and leaves it alone. Any table
// number but 0 and 1 returns 0.
int canonicalise_name(std::string_view& name, int table);

// Canonicalises the text the slot holds and, when it was a variant, gives
// the slot its own copy of the canonical name in place of the variant.
// Returns 0, or -115 when no memory could be had for the copy (the slot is
// then empty). An empty slot is left alone.
[[nodiscard]] StatusCode canonicalise_slot(MemoryBudget& memory, TextSlot& slot, int table);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_CANONICAL_NAMES_H_
