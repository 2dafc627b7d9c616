#include "platform/posix/posix_private_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::write_file;

std::string read_all(Stream& stream) {
  std::string data, line;
  while (stream.read_line(&line, 1000)) data += line;
  return data;
}

TEST(PosixPrivateFolder, TheProgramRunsInsideItAndItGoesWithItsFiles) {
  ScratchDirectory scratch;
  fs::create_directories(scratch / "C/QUILLDIR");
  fs::create_directories(scratch / "tmp");
  std::string private_path;
  std::string seen_directory;
  {
    // The first candidate lies inside drive C's folder and is passed over.
    std::unique_ptr<PosixPrivateFolder> folder = PosixPrivateFolder::create(
        {scratch / "C/QUILLDIR", scratch / "missing", scratch / "tmp"}, {scratch / "C"},
        [&](std::string_view, const std::vector<ChildArgument>&, const std::string&) {
          seen_directory = fs::current_path().string();
          std::string here = fs::current_path().string();
          write_file(here + "/EPSF.FFF", "fonts\r\n");
          write_file(here + "/hpsoft.lst", "list\r\n");
          write_file(here + "/long_name.txt", "not an 8.3 name");
          return ChildOutcome{ChildOutcome::Kind::kExited, 0};
        });
    ASSERT_TRUE(folder);
    private_path = folder->path();
    EXPECT_TRUE(
        private_path.starts_with(scratch / ("tmp/prtupg-view-" + std::to_string(getpid()) + ".")))
        << private_path;

    EXPECT_EQ(folder->run_silenced("pkxarc", {{"pkxarc.exe"}}).kind, ChildOutcome::Kind::kExited);
    EXPECT_EQ(seen_directory, private_path);
    EXPECT_EQ(fs::current_path().string(), scratch.path());
    EXPECT_EQ(folder->find_files(), (std::vector<std::string>{"EPSF.FFF", "HPSOFT.LST"}));
    std::unique_ptr<Stream> list = folder->open_file("HPSOFT.LST");
    ASSERT_TRUE(list);
    EXPECT_EQ(read_all(*list), "list\r\n");
    EXPECT_FALSE(folder->open_file("NONE.LST"));
    // A copy is found by the argument it gives, and by no search.
    std::optional<std::string> copy = folder->put_copy("archive bytes");
    ASSERT_TRUE(copy);
    EXPECT_EQ(testing::read_file(private_path + "/" + *copy), "archive bytes");
    EXPECT_EQ(folder->find_files().size(), 2u);
  }
  EXPECT_FALSE(fs::exists(private_path));
  EXPECT_TRUE(fs::is_empty(scratch / "C/QUILLDIR"));

  // No candidate outside the drives: none is made.
  EXPECT_FALSE(PosixPrivateFolder::create({scratch / "C"}, {scratch / "C"}, {}));
}

// The id of a process that has ended.
pid_t dead_process() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// Making a folder removes those of its kind whose process is gone, and only
// what is provably such a folder of this user's.
TEST(PosixPrivateFolder, TheFoldersOfEndedProcessesAreRemovedAndNothingElse) {
  ScratchDirectory scratch;
  std::string tmp = scratch / "tmp";
  std::string dead = std::to_string(dead_process());
  std::string live = std::to_string(getppid());
  write_file(scratch / "elsewhere/KEEP.ME", "kept");
  struct Entry {
    std::string name;
    enum { kFolder, kLink, kFile, kOthers } kind;
    bool kept;
  };
  std::vector<Entry> entries = {
      {"prtupg-view-" + dead + ".a1B2c3", Entry::kFolder, false},
      {"prtupg-view-" + live + ".a1B2c3", Entry::kFolder, true},
      {"prtupg-view-" + dead + ".link00", Entry::kLink, true},
      {"prtupg-view-" + dead + ".file00", Entry::kFile, true},
      {"prtupg-view-0" + dead + ".zero00", Entry::kFolder, true},
      {"prtupg-view-" + dead + ".long000", Entry::kFolder, true},
      {"prtupg-view." + dead + "ab", Entry::kFolder, true},
      {"prtupg-copy-" + dead + ".a1B2c3", Entry::kFolder, true},
  };
  // Another user's folder, where the test may give it away.
  if (geteuid() == 0) entries.push_back({"prtupg-view-" + dead + ".other0", Entry::kOthers, true});
  for (const Entry& entry : entries) {
    std::string path = tmp + "/" + entry.name;
    switch (entry.kind) {
      case Entry::kFolder:
      case Entry::kOthers:
        write_file(path + "/HPSOFT.LST", "list");
        write_file(path + "/.prtupg-copy-1", "archive");
        if (entry.kind == Entry::kOthers) {
          ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        break;
      case Entry::kLink:
        fs::create_directory_symlink(scratch / "elsewhere", path);
        break;
      case Entry::kFile:
        write_file(path, "a file");
        break;
    }
  }
  std::unique_ptr<PosixPrivateFolder> folder =
      PosixPrivateFolder::create({tmp}, {scratch / "C"},
                                 [](std::string_view, const std::vector<ChildArgument>&,
                                    const std::string&) { return ChildOutcome{}; });
  ASSERT_TRUE(folder);
  for (const Entry& entry : entries) {
    EXPECT_EQ(fs::exists(fs::symlink_status(tmp + "/" + entry.name)), entry.kept) << entry.name;
  }
  EXPECT_EQ(testing::read_file(scratch / "elsewhere/KEEP.ME"), "kept");
  // Its own folder is no stale one to a second folder of the same process.
  std::unique_ptr<PosixPrivateFolder> second =
      PosixPrivateFolder::create({tmp}, {scratch / "C"},
                                 [](std::string_view, const std::vector<ChildArgument>&,
                                    const std::string&) { return ChildOutcome{}; });
  ASSERT_TRUE(second);
  EXPECT_TRUE(fs::is_directory(folder->path()));
}

}  // namespace
}  // namespace prtupg
