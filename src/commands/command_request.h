// The commands beside the upgrade: recognised only by their options, each
// beginning with "--", so that no command line of the upgrade itself
// (prtupg C: A:) changes its meaning. Options stand anywhere among the
// drive arguments, in any order ("prtupg C: A: --preview" is a preview),
// and "--" ends them:
//
//   prtupg --preview [--json|--summary] D: S:
//   prtupg --restore [--yes] D:
//   prtupg --explain CODE|D:
//   prtupg --check [--strict] D: [S:]
#ifndef PRTUPG_COMMANDS_COMMAND_REQUEST_H_
#define PRTUPG_COMMANDS_COMMAND_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prtupg {

enum class CommandKind { kPreview, kRestore, kExplain, kCheck };

struct Command {
  CommandKind kind = CommandKind::kPreview;
  bool json = false;     // --preview --json
  bool yes = false;      // --restore --yes
  bool strict = false;   // --check --strict: warnings fail the check too
  bool summary = false;  // --preview --summary: one line per outcome group
  // The drive letters (capitals) of D: and S:; S: is 0 when not given.
  char drive = 0;
  char diskette = 0;
  // --explain: a status code or exit status, when not a drive.
  std::optional<int> code;
};

struct CommandRequest {
  enum class Kind {
    kNotACommand,  // no option of these commands: the upgrade's, or another's
    kCommand,      // a command to run
    kWrong,        // one of these commands, wrongly given
  };
  Kind kind = Kind::kNotACommand;
  Command command;
  std::string error;  // for kWrong: what is wrong, without the program's name
};

// Reads the command line (args[0] is the program). A line without these
// commands' options, or with -h, --help or --version, is left to the
// upgrade's reader: kNotACommand. An option nobody knows beside them makes
// the line wrong.
CommandRequest parse_command_request(const std::vector<std::string>& args);

// The drive letter of "C:" or "C" (either case), in capitals.
std::optional<char> parse_drive(std::string_view argument);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_COMMAND_REQUEST_H_
