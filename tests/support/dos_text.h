// Data files for tests: lines joined with CR LF, as the program's files are,
// and split again.
#ifndef PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_
#define PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

// Each line followed by CR LF.
inline std::string dos_text(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

inline std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a text whose lines end in CR LF, without their line ends.
inline std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_
