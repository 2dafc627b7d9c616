// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <shellapi.h>

#include "arguments.h"
#include "win32_text.h"

namespace pkxarc {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    // An argument that is not valid UTF-16 becomes empty, which the command
    // line's parsing refuses.
    arguments.push_back(wide_to_utf8(wide[i]).value_or(""));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace pkxarc
