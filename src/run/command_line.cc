#include "run/command_line.h"

#ifndef PRTUPG_VERSION
#define PRTUPG_VERSION "unknown"
#endif

namespace prtupg {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_done = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      line.designators.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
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

std::string usage_text(Platform& platform) {
  HostWords words = platform.host_words();
  return "usage: prtupg HARD-DISK DISKETTE\n"
         "Brings the printer drivers in HARD-DISK:\\QUILLDIR up to the current revision\n"
         "level, fetching support files from the diskettes in drive DISKETTE, as in\n"
         "  prtupg C: A:\n" +
         std::string(words.drives) +
         "Commands beside the upgrade, D: the hard disk and S: the diskette drive:\n"
         "  prtupg --preview [--json] D: S:  show what the upgrade would do, changing nothing\n"
         "  prtupg --restore [--yes] D:      put back the drivers an upgrade left as NAME.OLD\n"
         "  prtupg --explain CODE|D:         explain a status code, or D:'s log DRVERR.LST\n"
         "  prtupg --check D: [S:]           check the support files the upgrade would read\n"
         "Options: -h, --help  show this and exit; --version  show the version and exit.\n" +
         std::string(words.manual);
}

void report_usage(Platform& platform, const std::string& problem) {
  platform.report("prtupg: " + problem);
  std::string usage = usage_text(platform);
  for (size_t start = 0; start < usage.size();) {
    size_t end = usage.find('\n', start);
    platform.report(std::string_view(usage).substr(start, end - start));
    start = end + 1;
  }
}

std::string version_text() { return "prtupg " PRTUPG_VERSION "\n"; }

}  // namespace prtupg
