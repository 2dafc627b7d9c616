#include "run/summary_lines.h"

#include <algorithm>

namespace prtupg {

namespace {

std::string more_text(size_t left) {
  return left == 0 ? std::string() : " and " + std::to_string(left) + " more";
}

size_t rows_of(size_t length) { return (length + kSummaryWidth - 1) / kSummaryWidth; }

}  // namespace

size_t rows_of_report(std::string_view line) { return rows_of(kReportPrefixSize + line.size()); }

bool fits_one_row(std::string_view line) { return rows_of_report(line) <= 1; }

std::string fitted_line(std::string_view head, const std::vector<std::string>& items,
                        std::string_view separator, std::string_view tail) {
  std::string line(head);
  if (items.empty()) return line + std::string(tail);
  // The rows the head and the first item need, with room for the count of
  // the rest.
  size_t first = kReportPrefixSize + head.size() + items[0].size() +
                 more_text(items.size() - 1).size() + tail.size();
  size_t limit = rows_of(first) * kSummaryWidth;
  line += items[0];
  size_t shown = 1;
  for (; shown < items.size(); ++shown) {
    size_t length = kReportPrefixSize + line.size() + separator.size() + items[shown].size() +
                    more_text(items.size() - shown - 1).size() + tail.size();
    if (length > limit) break;
    line += separator;
    line += items[shown];
  }
  return line + more_text(items.size() - shown) + std::string(tail);
}

std::vector<std::string> counts_by_code(
    const std::vector<std::pair<std::string, StatusCode>>& failed) {
  std::vector<std::pair<StatusCode, size_t>> counts;  // in the order the codes first appear
  for (const auto& [name, code] : failed) {
    auto known = std::find_if(counts.begin(), counts.end(),
                              [wanted = code](const auto& count) { return count.first == wanted; });
    if (known == counts.end()) {
      counts.emplace_back(code, 1);
    } else {
      ++known->second;
    }
  }
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> texts;
  for (const auto& [code, count] : counts) {
    texts.push_back(std::to_string(count) + " with " + std::to_string(code));
  }
  return texts;
}

}  // namespace prtupg
