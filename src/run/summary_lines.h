// Lines of the closing summary that stand beside the screen: a list of
// names is cut to what the rows of its line hold on an 80-column terminal,
// the rest counted, so that hundreds of drivers never scroll the final
// screen away.
#ifndef PRTUPG_RUN_SUMMARY_LINES_H_
#define PRTUPG_RUN_SUMMARY_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status_codes.h"

namespace prtupg {

// The terminal width the summary is fitted to, and the "prtupg: " that
// begins every report line.
inline constexpr size_t kSummaryWidth = 80;
inline constexpr size_t kReportPrefixSize = 8;

// The rows of the terminal the line takes, with the prefix.
size_t rows_of_report(std::string_view line);
// True when the line, with the prefix, takes one row of the terminal.
bool fits_one_row(std::string_view line);

// The head, then the items joined by the separator, then the tail: as many
// items as keep the line (prefix included) on the rows that the head and the
// first item need; the items left out are told as " and N more" before the
// tail. At least the first item is always shown.
std::string fitted_line(std::string_view head, const std::vector<std::string>& items,
                        std::string_view separator, std::string_view tail = "");

// How many of the drivers failed with each code, most first (those of equal
// count in the order their codes first appear): "23 with -116, 18 with -122".
std::vector<std::string> counts_by_code(
    const std::vector<std::pair<std::string, StatusCode>>& failed);

}  // namespace prtupg

#endif  // PRTUPG_RUN_SUMMARY_LINES_H_
