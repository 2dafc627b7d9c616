#include "cli.h"

#include <string_view>

namespace pkxarc {

bool parse_arguments(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  bool options_done = false;
  bool have_archive = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "-r" || arg == "-R") {
        continue;
      }
      error = "unknown option " + std::string(arg);
      return false;
    }
    if (arg.empty()) {
      error = "empty argument";
      return false;
    }
    if (!have_archive) {
      options.archive = arg;
      have_archive = true;
    } else {
      options.patterns.emplace_back(arg);
    }
  }
  if (!have_archive) {
    error = "no archive given";
    return false;
  }
  if (options.patterns.empty()) {
    options.patterns.emplace_back("*.*");
  }
  return true;
}

}  // namespace pkxarc
