// Finding a driver's printer model in the manufacturers file PRINTER.MFG
// and copying the model's current strings into the driver.
//
// PRINTER.MFG holds one block per manufacturer: the manufacturer section
// (its MFG string), then its model sections, each after a "-" marker line;
// a "#" marker line ends the block and the next manufacturer follows.
#ifndef PRTUPG_CONVERT_PRINTER_LOOKUP_H_
#define PRTUPG_CONVERT_PRINTER_LOOKUP_H_

#include "base/memory_guard.h"
#include "base/status.h"
#include "base/status_codes.h"
#include "records/driver_record.h"

namespace prtupg {

struct Conversion;

// Reads mfg_file from its current position for the first model section
// whose MOD equals the record's MOD within a manufacturer block whose MFG
// equals the record's MFG (exact comparisons; an empty slot equals
// nothing). Returns 0 when found: model_strings hold that model's strings
// and the file stays after its section; otherwise -122, with every model
// string empty. A read error gives the end of the run with -121, as a file
// that cannot be had does.
Status find_printer_model(Conversion& conversion, const DriverRecord& record);

// Gives the record's string slot its own copy of the model string unless
// the model gives none or the record already holds an equal text. Returns
// 0, or -1 when no memory could be had for the copy.
[[nodiscard]] StatusCode update_model_string(MemoryBudget& memory, const TextSlot& model_string,
                                             DriverRecord& record, int slot);

// Releases the texts of the six model strings and empties the slots.
void release_model_strings(Conversion& conversion);

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_PRINTER_LOOKUP_H_
