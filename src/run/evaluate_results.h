// The exchange of driver files at the end of a run and the report of the
// drivers that were not updated.
#ifndef PRTUPG_RUN_EVALUATE_RESULTS_H_
#define PRTUPG_RUN_EVALUATE_RESULTS_H_

#include <memory>
#include <string>

#include "base/memory_guard.h"

namespace prtupg {

struct Run;

// The block an entry is charged, as it measures on the target machine.
inline constexpr size_t kNotUpdatedEntryBlock = 16;

// One driver that took the extension .OLD.
struct NotUpdatedEntry {
  Block block;
  std::unique_ptr<NotUpdatedEntry> next;
  std::string name;  // the .OLD name

  NotUpdatedEntry() = default;
  NotUpdatedEntry(const NotUpdatedEntry&) = delete;
  NotUpdatedEntry& operator=(const NotUpdatedEntry&) = delete;
  ~NotUpdatedEntry();  // releases the rest of the list without recursion
};

// The drivers that took the extension .OLD, in the order they were found.
// The list is never released: it stays charged until the process ends, so
// the free memory at exit counts it.
struct NotUpdatedList {
  std::unique_ptr<NotUpdatedEntry> head;
  NotUpdatedEntry* tail = nullptr;

  void append(std::unique_ptr<NotUpdatedEntry> entry);
};

// In the current directory: renames every *.DRV to .OLD and every *.$$$ to
// .DRV, tells the user about the drivers not updated and lists them on
// request. Returns the number of *.DRV files found.
int evaluate_results(Run& run);

// The renames of evaluate_results alone, with nothing shown, listed or
// allocated: for a run that ran out of memory during the exchange.
void finish_exchange(Run& run);

}  // namespace prtupg

#endif  // PRTUPG_RUN_EVALUATE_RESULTS_H_
