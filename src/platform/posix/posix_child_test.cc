/*
 * Runs small shell scripts as child programs and judges by the files they leave which one was
 * started, with what arguments, folder, output and exit status. Each test writes scripts into a
 * scratch folder, builds a platform from a PATH, OUT and STATUS environment, and calls
 * run_silenced on it. A script reports through files in $OUT, because its standard output is
 * expected to be thrown away. The reports outlast a run, so a test that expects nothing to start
 * has to begin without them.
 */
#include "platform/posix/posix_child.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

// A script that records its name, arguments, working directory and
// standard output in $OUT, prints a line, and exits with $STATUS.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "echo \"${0##*/}\" > \"$OUT/name\"\n"
    "printf '%s\\n' \"$@\" > \"$OUT/args\"\n"
    "pwd > \"$OUT/cwd\"\n"
    "out=$(/usr/bin/readlink /proc/$$/fd/1)\n"
    "echo \"$out\" > \"$OUT/stdout\"\n"
    "echo 'to standard output'\n"
    "exit ${STATUS:-0}\n";

// With executable false the file gets the owner's read permission only, so it is a regular file
// that the X_OK check in is_executable_file turns down.
void write_program(const std::string& path, std::string_view script, bool executable = true) {
  write_file(path, script);
  fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
}

class PosixChildTest : public ::testing::Test {
 protected:
  // The scripts redirect into $OUT but don't create it, so the folder has to exist before the
  // first run.
  PosixChildTest() { fs::create_directories(scratch_ / "out"); }

  // PATH holds just the folders under test, which is why kRecorder calls readlink by its full path
  // and otherwise keeps to what the shell has built in.
  std::vector<std::string> environment(const std::string& path, const std::string& status = "0") {
    return {"PATH=" + path, "OUT=" + (scratch_ / "out"), "STATUS=" + status};
  }
  // The false flag marks a text to be handed over as it stands; a DOS path to be translated needs
  // true, see PassesHostPathsAndSilencesStandardOutput.
  static std::vector<ChildArgument> arguments(std::vector<std::string> texts) {
    std::vector<ChildArgument> result;
    for (std::string& text : texts) result.push_back({std::move(text), false});
    return result;
  }

  ScratchDirectory scratch_;
};

TEST_F(PosixChildTest, SearchesThePathButNeverTheCurrentDirectory) {
  write_program(scratch_ / "C/tool", kRecorder);
  write_program(scratch_ / "C/sub/tool", kRecorder);
  write_program(scratch_ / "bin/tool", kRecorder);
  {
    // This PATH splits into "", ".", "sub" and "", and path_folders keeps only entries that begin
    // with '/', so none is left. The block has to come before the next one, whose successful run
    // creates out/name.
    TestPlatform platform(environment(":.:sub:"));
    ASSERT_TRUE(platform->select_drive(2));
    ChildOutcome outcome = platform->run_silenced("tool", arguments({"tool"}));
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
    EXPECT_FALSE(fs::exists(scratch_ / "out/name")) << "ran ./tool";
  }
  {
    TestPlatform platform(environment(":.:sub:" + (scratch_ / "bin")));
    ASSERT_TRUE(platform->select_drive(2));
    ChildOutcome outcome = platform->run_silenced("tool", arguments({"tool"}));
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
    // Drive 2 is C, so the child runs in the very folder that holds the tool it must not pick.
    EXPECT_EQ(read_file(scratch_ / "out/cwd"), (scratch_ / "C") + "\n");
  }
}

TEST_F(PosixChildTest, TriesTheBareNameThenComThenExeInEachDirectory) {
  struct Case {
    std::vector<std::string> executables;  // below the scratch folder
    std::vector<std::string> others;       // not executable
    const char* runs;
  };
  // The fourth row skips a bare name that can't be executed and goes on to the suffixes in the
  // same folder. The fifth shows that folder order outranks suffix order: one/tool.EXE wins over
  // two/tool.
  const Case cases[] = {
      {{"one/tool.EXE"}, {}, "tool.EXE"},
      {{"one/tool.COM", "one/tool.EXE"}, {}, "tool.COM"},
      {{"one/tool", "one/tool.COM"}, {}, "tool"},
      {{"one/tool.EXE"}, {"one/tool"}, "tool.EXE"},
      {{"one/tool.EXE", "two/tool"}, {}, "tool.EXE"},
      {{"two/tool.COM"}, {"one/tool"}, "tool.COM"},
  };
  for (const Case& c : cases) {
    // Leftovers would change the winner: one/tool.COM from the third row would beat the tool.EXE
    // that the fourth expects.
    fs::remove_all(scratch_ / "one");
    fs::remove_all(scratch_ / "two");
    fs::create_directories(scratch_ / "one");
    fs::create_directories(scratch_ / "two");
    for (const std::string& name : c.executables) write_program(scratch_ / name, kRecorder);
    for (const std::string& name : c.others) write_program(scratch_ / name, kRecorder, false);
    TestPlatform platform(environment((scratch_ / "one") + ":" + (scratch_ / "two")));
    ChildOutcome outcome = platform->run_silenced("tool", arguments({"tool"}));
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited) << c.runs;
    // The kernel hands a script's interpreter the path that was executed, not argv[0], so the
    // recorded name tells which candidate was found although argv[0] is always "tool".
    EXPECT_EQ(read_file(scratch_ / "out/name"), std::string(c.runs) + "\n");
  }
  TestPlatform platform(environment(scratch_ / "nowhere"));
  EXPECT_EQ(platform->run_silenced("tool", arguments({"tool"})).kind,
            ChildOutcome::Kind::kNotStarted);
}

// The program's own folder comes before PATH, unless it is the current
// directory (in a run the driver directory, where archives unpack); a PATH
// entry that is the current directory is never searched either.
TEST_F(PosixChildTest, LooksBesideTheProgramFirstButNeverInTheCurrentDirectory) {
  // Each tool writes the name of its own folder, so out/who tells which of the three ran.
  for (const char* folder : {"prog", "bin", "C"}) {
    write_program(scratch_ / (std::string(folder) + "/tool"),
                  "#!/bin/sh\necho " + std::string(folder) + " > \"$OUT/who\"\n");
  }
  write_file(scratch_ / "prog/prtupg", "");
  write_file(scratch_ / "C/prtupg", "");
  write_file(scratch_ / "none/prtupg", "");
  struct Case {
    std::string executable;  // the program's file
    std::string path;        // PATH
    const char* runs;        // the folder of the tool that runs; "" for none
    std::string reason;      // the cause recorded when none runs
  };
  // The C entries are absolute, so path_folders lets them through; they have to be refused for
  // being the current folder. An empty executable stands for a program whose own folder isn't
  // known, and the reason then names PATH alone.
  const Case cases[] = {
      {scratch_ / "prog/prtupg", scratch_ / "bin", "prog", ""},
      {scratch_ / "none/prtupg", scratch_ / "bin", "bin", ""},
      {scratch_ / "C/prtupg", scratch_ / "bin", "bin", ""},
      {"", scratch_ / "bin", "bin", ""},
      {scratch_ / "none/prtupg", scratch_ / "C", "",
       "not found beside the program (in " + (scratch_ / "none") + ") or in PATH"},
      {scratch_ / "C/prtupg", scratch_ / "C", "",
       "not found in PATH; the program's folder " + (scratch_ / "C") +
           " is the current or the driver directory, where no program is looked for"},
      {"", "", "", "not found in PATH"},
  };
  for (const Case& c : cases) {
    // Without this, a row that should run nothing would read the answer of the row before it.
    fs::remove(scratch_ / "out/who");
    TestPlatform platform(environment(c.path), "", c.executable);
    ASSERT_TRUE(platform->select_drive(2));
    ChildOutcome outcome = platform->run_silenced("tool", arguments({"tool"}));
    EXPECT_EQ(read_file(scratch_ / "out/who"), *c.runs ? std::string(c.runs) + "\n" : "")
        << c.executable << " " << c.path;
    if (*c.runs) continue;
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
    EXPECT_EQ(platform->last_error().describe(), "start tool: " + c.reason);
  }
}

TEST_F(PosixChildTest, PassesHostPathsAndSilencesStandardOutput) {
  write_program(scratch_ / "bin/pkxarc", kRecorder);
  write_file(scratch_ / "A/Disk1.Arc", "");
  fs::create_directories(scratch_ / "C/QuillDir");
  TestPlatform platform(environment(scratch_ / "bin"));
  ASSERT_TRUE(platform->select_drive(2));
  ASSERT_TRUE(platform->change_directory("QUILLDIR"));
  std::vector<ChildArgument> argv = arguments({"pkxarc.exe", "-r"});
  // The true flag asks for translation: the script must receive the host path with the spelling on
  // disk, Disk1.Arc, while "*.*" arrives unexpanded.
  argv.push_back({"A:\\DISK1.ARC", true});
  argv.push_back({"*.*", false});
  ChildOutcome outcome = platform->run_silenced("pkxarc", argv);
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read_file(scratch_ / "out/args"), "-r\n" + (scratch_ / "A/Disk1.Arc") + "\n*.*\n");
  EXPECT_EQ(read_file(scratch_ / "out/cwd"), (scratch_ / "C/QuillDir") + "\n");
  // In the script $$ stays the main shell's process id even inside $(...), so the link read is the
  // script's own output and not the substitution's pipe.
  EXPECT_EQ(read_file(scratch_ / "out/stdout"), "/dev/null\n");
  EXPECT_EQ(platform.transcript(), "");
  // Index 2 is the archive, after pkxarc.exe and -r. A path that has no host counterpart must keep
  // the program from starting at all.
  argv[2].text = "Q:\\DISK1.ARC";
  EXPECT_EQ(platform->run_silenced("pkxarc", argv).kind, ChildOutcome::Kind::kNotStarted);
}

TEST_F(PosixChildTest, GivesTheExitStatusAnd255ForASignal) {
  write_program(scratch_ / "bin/tool", kRecorder);
  // A child killed by a signal has no exit code, so WIFEXITED is false and run_host_program
  // reports 255, still as kExited.
  write_program(scratch_ / "bin/killed", "#!/bin/sh\nkill -KILL $$\n");
  TestPlatform platform(environment(scratch_ / "bin", "7"));
  ChildOutcome outcome = platform->run_silenced("tool", arguments({"tool"}));
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 7);
  outcome = platform->run_silenced("killed", arguments({"killed"}));
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 255);
}

TEST_F(PosixChildTest, LeavesNoDescriptorOpen) {
  write_program(scratch_ / "bin/quiet", "#!/bin/sh\nexit 0\n");
  TestPlatform platform(environment(scratch_ / "bin"));
  auto open_descriptors = [] {
    // Listing the folder takes a descriptor itself, but it does so in both counts and cancels out.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  // Counted before the first run, so even a single descriptor kept open once would show, not just
  // one lost per run.
  auto before = open_descriptors();
  for (int run = 0; run < 100; ++run) {
    ASSERT_EQ(platform->run_silenced("quiet", arguments({"quiet"})).kind,
              ChildOutcome::Kind::kExited);
  }
  EXPECT_EQ(open_descriptors(), before);
}

// The program ignores SIGPIPE for itself; the extractor must start with the
// default action, or a broken pipe of its own would go unnoticed.
TEST_F(PosixChildTest, StartsTheChildWithBrokenPipesFatal) {
  // If SIGPIPE were still ignored, the script would survive its own kill and exit with 0; status
  // 255 thus proves the default action.
  write_program(scratch_ / "bin/piped", "#!/bin/sh\nkill -PIPE $$\nexit 0\n");
  TestPlatform platform(environment(scratch_ / "bin"));
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  ChildOutcome outcome = platform->run_silenced("piped", arguments({"piped"}));
  // Restored before the checks, since the action belongs to the whole process and later tests
  // would inherit it.
  sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 255);  // killed by the signal
}

}  // namespace
}  // namespace prtupg
