#include "platform/posix/posix_private_folder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        [&](std::string_view, const std::vector<ChildArgument>&) {
          seen_directory = fs::current_path().string();
          std::string here = fs::current_path().string();
          write_file(here + "/EPSF.FFF", "fonts\r\n");
          write_file(here + "/hpsoft.lst", "list\r\n");
          write_file(here + "/long_name.txt", "not an 8.3 name");
          return ChildOutcome{ChildOutcome::Kind::kExited, 0};
        });
    ASSERT_TRUE(folder);
    private_path = folder->path();
    EXPECT_TRUE(private_path.starts_with(scratch / "tmp/prtupg-view.")) << private_path;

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

}  // namespace
}  // namespace prtupg
