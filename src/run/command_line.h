// The command line: the two drive designators, and the options a Linux
// user expects beside them (-h/--help, --version), in GNU order: options
// may stand anywhere, before or after the drives, and "--" ends them.
// Options are read before anything is drawn, read or written.
#ifndef PRTUPG_RUN_COMMAND_LINE_H_
#define PRTUPG_RUN_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace prtupg {

struct CommandLine {
  enum class Action {
    kRun,            // the upgrade, with `designators`
    kHelp,           // -h or --help: the usage on standard output
    kVersion,        // --version
    kUnknownOption,  // `unknown` is not an option of the program
  };
  Action action = Action::kRun;
  std::string unknown;
  // The options of `known` that were given, in order.
  std::vector<std::string> options;
  // Every argument that is no option, in order.
  std::vector<std::string> designators;
};

// Reads the arguments after the program's own path. -h, --help and
// --version win over everything else; options of `known` (those of the
// commands beside the upgrade) are collected, any other is unknown. An
// argument of "-" and a letter or more is an option, but "-" and digits
// alone is a number (a status code, as in --explain -122), and every
// argument after "--" is no option.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::span<const std::string_view> known = {});

// True when the designator names a drive: its first character is a letter.
bool names_a_drive(std::string_view designator);

// The usage for standard output (--help), ending in a line feed.
std::string usage_text();
// A command line given wrongly, on standard error: "prtupg: " and what is
// wrong, then where the usage is to be had.
void report_usage(Platform& platform, const std::string& problem);

// "prtupg 1.0\n"
std::string version_text();

}  // namespace prtupg

#endif  // PRTUPG_RUN_COMMAND_LINE_H_
