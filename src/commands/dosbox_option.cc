/*
 * Rebuilds the argument list without the --dosbox options, so that later readers never meet them;
 * the list is replaced even when an error is returned.
 */
#include "commands/dosbox_option.h"

#include <string_view>

namespace prtupg {

DosboxOption take_dosbox_option(std::vector<std::string>& args) {
  constexpr std::string_view kOption = "--dosbox";
  DosboxOption option;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i == 0 || (arg != kOption && !arg.starts_with("--dosbox="))) {
      rest.push_back(arg);
      // Everything from "--" on is copied unread, so a --dosbox behind it stays an ordinary
      // argument.
      if (i > 0 && arg == "--") {
        rest.insert(rest.end(), args.begin() + static_cast<long>(i) + 1, args.end());
        break;
      }
      continue;
    }
    std::optional<std::string> file;
    if (arg != kOption) {
      file = arg.substr(kOption.size() + 1);
    } else if (i + 1 < args.size()) {
      file = args[++i];
    }
    if (!file || file->empty()) {
      option.error = "--dosbox needs a DOSBox configuration file, as in --dosbox dosbox.conf";
    } else if (option.file) {
      // The first file is kept alongside the error.
      option.error = "--dosbox is given twice; give one configuration";
    } else {
      option.file = std::move(file);
    }
  }
  args = std::move(rest);
  return option;
}

}  // namespace prtupg
