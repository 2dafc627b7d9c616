#include "run/command_line.h"

#include <algorithm>

#ifndef PRTUPG_VERSION
#define PRTUPG_VERSION "unknown"
#endif

namespace prtupg {

namespace {

bool is_option(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  return arg.substr(1).find_first_not_of("0123456789") != std::string_view::npos;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::span<const std::string_view> known) {
  CommandLine line;
  bool options_done = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || !is_option(arg)) {
      line.designators.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (std::find(known.begin(), known.end(), arg) != known.end()) {
      line.options.push_back(arg);
    } else if (line.action == CommandLine::Action::kRun) {
      line.action = CommandLine::Action::kUnknownOption;
      line.unknown = arg;
    }
  }
  return line;
}

bool names_a_drive(std::string_view designator) {
  if (designator.empty()) return false;
  char letter = designator[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

std::string usage_text() {
  return "usage: prtupg HARD-DISK DISKETTE\n"
         "Brings the printer drivers in HARD-DISK:\\QUILLDIR up to the current revision\n"
         "level, fetching support files from the diskettes in drive DISKETTE, as in\n"
         "  prtupg C: A:\n"
         "Drive X is the folder named by DOSDRIVE_X, or else the folder X or x here.\n"
         "Commands beside the upgrade, D: the hard disk and S: the diskette drive:\n"
         "  prtupg --preview [--json|--summary] D: S:\n"
         "                               what the upgrade would do, changing nothing\n"
         "  prtupg --restore [--yes] D:  put back the drivers an upgrade left as .OLD\n"
         "  prtupg --explain CODE|D:     a status code or exit status, or D:'s log\n"
         "  prtupg --check [--strict] D: [S:]\n"
         "                               check the support files the upgrade reads\n"
         "Options: -h, --help  show this and exit; --version  show the version and exit.\n"
         "Options may also follow the drives; -- ends them. More in man prtupg.\n";
}

void report_usage(Platform& platform, const std::string& problem) {
  platform.report("prtupg: " + problem);
  platform.report("Try 'prtupg --help' for more information.");
}

std::string version_text() { return "prtupg " PRTUPG_VERSION "\n"; }

}  // namespace prtupg
