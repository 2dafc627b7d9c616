/*
 * These tests pin down which command lines parse_command_request takes as commands, which it
 * leaves to the upgrade, and which it rejects. Each line is written as plain text, split by
 * words() into an argument vector, and parsed; the result is then compared with a table. One table
 * holds lines left alone, one holds valid commands with the expected value of each parsed field,
 * and one pairs faulty lines with their exact messages. A new option normally needs a row in each.
 */
#include "commands/command_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prtupg {
namespace {

using Kind = CommandRequest::Kind;

// Splits at blanks only, with no quoting, and puts the program's name first because the parser
// expects it in args[0]. An empty line therefore gives just {"prtupg"}.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result{"prtupg"};
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    // A run of blanks gives an empty stretch, which is dropped, so "C:  A:" still makes two
    // arguments.
    if (end > start) result.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// The near misses matter most here: "--previews" must not match as a longer "--preview", a help
// option wins on either side of the command, and a "--preview" standing after "--" is an argument,
// not an option.
TEST(CommandRequestTest, TheUpgradeAndOtherOptionsAreNotCommands) {
  for (const char* line : {"", "C: A:", "c a", "--help", "--version C: A:", "--previews C: A:",
                           "--preview --help C: A:", "C: A: --preview -h", "-- --preview C: A:"}) {
    EXPECT_EQ(parse_command_request(words(line)).kind, Kind::kNotACommand) << line;
  }
}

TEST(CommandRequestTest, CommandsWithTheirOptionsInAnyOrder) {
  struct Case {
    const char* line;
    CommandKind kind;
    bool json, yes;
    char drive, diskette;
    // Stays empty unless a number was given, so a drive passed to --explain is told apart from
    // code 0.
    std::optional<int> code;
  };
  const Case cases[] = {
      {"--preview C: A:", CommandKind::kPreview, false, false, 'C', 'A', {}},
      {"--preview --json c b:", CommandKind::kPreview, true, false, 'C', 'B', {}},
      {"--json --preview C: A:", CommandKind::kPreview, true, false, 'C', 'A', {}},
      {"--restore D:", CommandKind::kRestore, false, false, 'D', 0, {}},
      {"--yes --restore --yes C:", CommandKind::kRestore, false, true, 'C', 0, {}},
      {"--explain -122", CommandKind::kExplain, false, false, 0, 0, -122},
      {"--explain 255", CommandKind::kExplain, false, false, 0, 0, 255},
      {"--explain C:", CommandKind::kExplain, false, false, 'C', 0, {}},
      {"--check C:", CommandKind::kCheck, false, false, 'C', 0, {}},
      {"--check C: A:", CommandKind::kCheck, false, false, 'C', 'A', {}},
      // Options after the drives, and "--" before an argument that looks like one.
      {"C: A: --preview", CommandKind::kPreview, false, false, 'C', 'A', {}},
      {"C: --json A: --preview", CommandKind::kPreview, true, false, 'C', 'A', {}},
      {"C: --restore --yes", CommandKind::kRestore, false, true, 'C', 0, {}},
      {"-122 --explain", CommandKind::kExplain, false, false, 0, 0, -122},
      {"--explain -- -122", CommandKind::kExplain, false, false, 0, 0, -122},
      {"--explain -- -1", CommandKind::kExplain, false, false, 0, 0, -1},
  };
  // The table has no columns for strict and summary, so these two flags are checked here.
  EXPECT_TRUE(parse_command_request(words("--check --strict C: A:")).command.strict);
  EXPECT_TRUE(parse_command_request(words("C: A: --summary --preview")).command.summary);
  for (const Case& c : cases) {
    CommandRequest parsed = parse_command_request(words(c.line));
    // Stops the whole test at the first line not read as a command, since comparing its fields
    // would mean nothing; the parser's own message is printed to show why.
    ASSERT_EQ(parsed.kind, Kind::kCommand) << c.line << ": " << parsed.error;
    EXPECT_EQ(parsed.command.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.command.json, c.json) << c.line;
    EXPECT_EQ(parsed.command.yes, c.yes) << c.line;
    EXPECT_EQ(parsed.command.drive, c.drive) << c.line;
    EXPECT_EQ(parsed.command.diskette, c.diskette) << c.line;
    EXPECT_EQ(parsed.command.code, c.code) << c.line;
  }
}

// Messages are compared in full, so rewording one in the parser means changing it here. The rows
// also fix how "--" changes the reading: "-12x" alone is an unknown option, but after "--" it is a
// malformed status code, and "--json" after "--" counts as the second drive and fails as one.
TEST(CommandRequestTest, WrongCommandRequestsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"--preview C:", "--preview takes 2 drives, as in prtupg --preview C: A:"},
      {"--preview C: A: B:", "--preview takes 2 drives, as in prtupg --preview C: A:"},
      {"--restore", "--restore takes 1 drive, as in prtupg --restore C:"},
      {"--check", "--check takes 1 or 2 drives, as in prtupg --check C: [A:]"},
      {"--preview 1: A:", "not a drive: 1: (a letter and a colon, as in C:)"},
      {"--restore CX", "not a drive: CX (a letter and a colon, as in C:)"},
      {"--json C: A:", "--json goes with --preview"},
      {"--json --restore C:", "--json goes with --preview"},
      {"--yes --preview C: A:", "--yes goes with --restore"},
      {"--preview --restore C:", "--preview and --restore are two commands; give one"},
      {"--explain", "--explain takes one status code (as -122) or one drive (as C:)"},
      {"--explain -- -12x", "--explain takes a status code (as -122) or a drive (as C:), not -12x"},
      {"C: --preview", "--preview takes 2 drives, as in prtupg --preview C: A:"},
      {"--explain -12x", "unknown option '-12x'"},
      {"--check C: --strictly", "unknown option '--strictly'"},
      {"--frob --preview C: A:", "unknown option '--frob'"},
      {"--strict --preview C: A:", "--strict goes with --check"},
      {"--summary --check C:", "--summary goes with --preview"},
      {"--preview --json --summary C: A:",
       "--json and --summary are two forms of the report; give one"},
      {"--preview C: -- --json", "not a drive: --json (a letter and a colon, as in C:)"},
  };
  for (const auto& [line, error] : cases) {
    CommandRequest parsed = parse_command_request(words(line));
    EXPECT_EQ(parsed.kind, Kind::kWrong) << line;
    EXPECT_EQ(parsed.error, error) << line;
  }
}

}  // namespace
}  // namespace prtupg
