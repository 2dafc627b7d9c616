// The support files read as the run reads them, for the check: every line
// the readers pass over, every section that ends a search, every line that
// is never read, as findings; and what the lookups would find.
#ifndef PRTUPG_COMMANDS_SUPPORT_SCAN_H_
#define PRTUPG_COMMANDS_SUPPORT_SCAN_H_

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/memory_guard.h"
#include "commands/check_findings.h"
#include "platform/platform.h"

namespace prtupg {

// One model section of PRINTER.MFG that the printer lookup reads, with the
// manufacturer of its block. Texts are whole, quotes included, as the
// lookup compares them.
struct ScannedModel {
  std::optional<std::string> maker;
  std::array<std::optional<std::string>, 6> strings;  // MOD, TBL, CLST, SLST, FF, DOWN
};

// The model sections of PRINTER.MFG up to where every search ends.
std::vector<ScannedModel> scan_manufacturers(MemoryBudget& memory, Stream& file,
                                             const std::string& path, Findings& findings);

// The first model of a block of that manufacturer with that model, as the
// lookup finds it; null when there is none.
const ScannedModel* find_scanned_model(const std::vector<ScannedModel>& models,
                                       const std::optional<std::string>& maker,
                                       const std::optional<std::string>& model);

// A font-name list as its lookup reads it: for each NAM text, the FF text
// (nullopt: none) of the first section that has it.
using ScannedList = std::map<std::string, std::optional<std::string>>;
ScannedList scan_name_list(MemoryBudget& memory, Stream& file, const std::string& path,
                           Findings& findings);

// Reads a font file as loading it does; false when loading it fails.
bool scan_font_file(MemoryBudget& memory, Stream& file, const std::string& path,
                    Findings& findings);

// Reads the catalogue's lines as load_catalogue does, finding the lines it
// ignores or cuts, names that can never be fetched, and a missing END line.
void scan_catalogue(Stream& file, const std::string& path, Findings& findings);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_SUPPORT_SCAN_H_
