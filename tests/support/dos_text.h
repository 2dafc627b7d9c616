// Data files for tests: lines joined with CR LF, as the program's files are.
#ifndef PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_
#define PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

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

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_DOS_TEXT_H_
