#include "cli.h"

#include <string_view>

namespace pkxarc {
namespace {

// The mode a single option selects, or false for an option not known here.
bool option_mode(std::string_view arg, Mode& mode) {
  if (arg == "-r" || arg == "-R") {
    mode = Mode::extract;
  } else if (arg == "-l" || arg == "-L") {
    mode = Mode::list;
  } else if (arg == "-t" || arg == "-T") {
    mode = Mode::test;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool parse_arguments(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      break;
    }
    if (arg == "-h" || arg == "--help") {
      options.mode = Mode::help;
      return true;
    }
    if (arg == "--version") {
      options.mode = Mode::version;
      return true;
    }
  }

  bool options_done = false;
  bool have_archive = false;
  bool have_mode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      Mode mode = Mode::extract;
      if (!option_mode(arg, mode)) {
        error = "unknown option " + std::string(arg);
        return false;
      }
      if (mode != Mode::extract) {
        if (have_mode && mode != options.mode) {
          error = "-l and -t cannot be combined";
          return false;
        }
        options.mode = mode;
        have_mode = true;
      }
      continue;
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
