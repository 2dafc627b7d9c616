/*
 * Turns the program's arguments into a request for one of the commands, or into an error text for
 * the user. The arguments are first split into options and operands; the options then settle the
 * command and its flags, and the operands are read last, because what they may be depends on the
 * command. The first thing wrong ends the parsing with its message.
 */
#include "commands/command_request.h"

#include <charconv>

#include "run/command_line.h"

namespace prtupg {

namespace {

// The options that go with one command, and where each is kept.
struct Flag {
  std::string_view option;
  CommandKind command;
  bool Command::*field;
};
// A new flag needs an entry here and its spelling in kOptions of parse_command_request; the entry
// alone ties it to its command.
constexpr Flag kFlags[] = {{"--json", CommandKind::kPreview, &Command::json},
                           {"--summary", CommandKind::kPreview, &Command::summary},
                           {"--yes", CommandKind::kRestore, &Command::yes},
                           {"--strict", CommandKind::kCheck, &Command::strict}};

std::optional<CommandKind> command_of(std::string_view option) {
  if (option == "--preview") return CommandKind::kPreview;
  if (option == "--restore") return CommandKind::kRestore;
  if (option == "--explain") return CommandKind::kExplain;
  if (option == "--check") return CommandKind::kCheck;
  return std::nullopt;
}

std::string_view name_of(CommandKind kind) {
  switch (kind) {
    case CommandKind::kPreview:
      return "--preview";
    case CommandKind::kRestore:
      return "--restore";
    case CommandKind::kExplain:
      return "--explain";
    case CommandKind::kCheck:
      return "--check";
  }
  return "";
}

// The whole text has to be a number that fits an int: "-122" gives -122, while "12x", "+5" and an
// empty text give nothing, since from_chars takes a minus sign but no plus.
std::optional<int> parse_code(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

// The drive operands of a command: `least` to `most` of them.
bool take_drives(const std::vector<std::string>& operands, size_t least, size_t most,
                 Command& command, std::string& error) {
  std::string_view name = name_of(command.kind);
  if (operands.size() < least || operands.size() > most) {
    // With least 1 and most 2 this reads "--check takes 1 or 2 drives, as in prtupg --check C:
    // [A:]".
    error = std::string(name) + " takes " +
            (least == most ? std::to_string(least)
                           : std::to_string(least) + " or " + std::to_string(most)) +
            (most == 1 ? " drive" : " drives") + ", as in prtupg " + std::string(name) +
            (most == 1    ? " C:"
             : least == 1 ? " C: [A:]"
                          : " C: A:");
    return false;
  }
  // The operands fill these by position, the hard disk first and the diskette second, so `most`
  // must not exceed 2. A bad second operand leaves the first already stored, which does no harm as
  // the request then stays kWrong.
  char* targets[] = {&command.drive, &command.diskette};
  for (size_t i = 0; i < operands.size(); ++i) {
    std::optional<char> letter = parse_drive(operands[i]);
    if (!letter) {
      error = "not a drive: " + operands[i] + " (a letter and a colon, as in C:)";
      return false;
    }
    *targets[i] = *letter;
  }
  return true;
}

}  // namespace

// Takes the letter in either case, with or without its colon: "c" and "C:" both give 'C', while
// "C:\" is too long and gives nothing.
std::optional<char> parse_drive(std::string_view argument) {
  if (argument.empty() || argument.size() > 2) return std::nullopt;
  if (argument.size() == 2 && argument[1] != ':') return std::nullopt;
  char letter = argument[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

CommandRequest parse_command_request(const std::vector<std::string>& args) {
  CommandRequest result;
  static constexpr std::string_view kOptions[] = {
      "--preview", "--restore", "--explain", "--check", "--json", "--summary", "--yes", "--strict"};
  CommandLine line = parse_command_line(args, kOptions);
  // Help and version win; a line without these commands' options is the
  // upgrade's.
  if (line.action == CommandLine::Action::kHelp || line.action == CommandLine::Action::kVersion ||
      line.options.empty()) {
    return result;
  }
  // From here on the request counts as wrong until its operands have been taken, so each early
  // return below only has to set the error.
  result.kind = CommandRequest::Kind::kWrong;
  if (line.action == CommandLine::Action::kUnknownOption) {
    result.error = "unknown option '" + line.unknown + "'";
    return result;
  }
  Command& command = result.command;
  std::optional<CommandKind> kind;
  std::vector<const Flag*> flags;
  for (const std::string& option : line.options) {
    if (std::optional<CommandKind> given = command_of(option)) {
      // The same command given twice is accepted; only two different ones clash.
      if (kind && *kind != *given) {
        result.error =
            std::string(name_of(*kind)) + " and " + option + " are two commands; give one";
        return result;
      }
      kind = given;
    }
    for (const Flag& flag : kFlags) {
      if (flag.option == option) flags.push_back(&flag);
    }
  }
  // Flags are checked after all options have been seen, so that "--json --preview" works as well
  // as "--preview --json". This also refuses a flag without a command, which is why `kind` can be
  // read without a test after the loop.
  for (const Flag* flag : flags) {
    if (!kind || *kind != flag->command) {
      result.error =
          std::string(flag->option) + " goes with " + std::string(name_of(flag->command));
      return result;
    }
    command.*(flag->field) = true;
  }
  command.kind = *kind;
  if (command.json && command.summary) {
    result.error = "--json and --summary are two forms of the report; give one";
    return result;
  }

  const std::vector<std::string>& operands = line.designators;
  bool taken = false;
  switch (command.kind) {
    case CommandKind::kPreview:
      taken = take_drives(operands, 2, 2, command, result.error);
      break;
    case CommandKind::kRestore:
      taken = take_drives(operands, 1, 1, command, result.error);
      break;
    case CommandKind::kCheck:
      taken = take_drives(operands, 1, 2, command, result.error);
      break;
    case CommandKind::kExplain:
      // The status code is tried first and the assignment is itself the test: it asks whether a
      // number was read, so 0 counts as a code. "C:" is no number and goes on to the drive branch.
      if (operands.size() == 1 && (command.code = parse_code(operands[0]))) {
        taken = true;
      } else if (operands.size() == 1 && parse_drive(operands[0])) {
        taken = take_drives(operands, 1, 1, command, result.error);
      } else {
        result.error =
            operands.size() == 1
                ? "--explain takes a status code (as -122) or a drive (as C:), not " + operands[0]
                : "--explain takes one status code (as -122) or one drive (as C:)";
      }
      break;
  }
  if (taken) result.kind = CommandRequest::Kind::kCommand;
  return result;
}

}  // namespace prtupg
