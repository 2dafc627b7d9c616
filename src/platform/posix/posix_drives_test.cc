#include "platform/posix/posix_drives.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::read_rest;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

std::string working_directory() { return fs::current_path().string(); }

// The MARK.TXT at the root of the drive, or "-" when it cannot be opened.
std::string mark_of(Platform& platform, char letter) {
  std::string path = std::string(1, letter) + ":\\MARK.TXT";
  std::unique_ptr<Stream> stream = platform.open_file(path, OpenMode::kRead, FileMode::kBinary);
  return stream ? read_rest(*stream) : "-";
}

TEST(PosixDrives, MapsLettersFromTheEnvironmentAndTheWorkingDirectory) {
  ScratchDirectory scratch;
  write_file(scratch / "A/MARK.TXT", "folder A");
  write_file(scratch / "b/MARK.TXT", "folder b");
  write_file(scratch / "elsewhere/c/MARK.TXT", "absolute");
  write_file(scratch / "rel/d/MARK.TXT", "relative");
  write_file(scratch / "E/MARK.TXT", "shadowed by its setting");
  write_file(scratch / "afile", "");
  write_file(scratch / "MARK.TXT", "working directory");
  fs::create_directory_symlink("A", scratch / "G");
  write_file(scratch / "H", "not a folder");
  TestPlatform platform({"DOSDRIVE_C=" + (scratch / "elsewhere/c"), "DOSDRIVE_D=rel/d",
                         "DOSDRIVE_E=missing", "DOSDRIVE_F=afile"});

  struct Case {
    char letter;
    const char* mark;
  };
  const Case cases[] = {
      {'A', "folder A"}, {'B', "folder b"},
      {'C', "absolute"}, {'D', "relative"},
      {'E', "-"},        {'F', "-"},
      {'G', "-"},        {'H', "-"},
      {'Y', "-"},        {'Z', "working directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mark_of(*platform, c.letter), c.mark) << c.letter;
    EXPECT_EQ(platform->select_drive(c.letter - 'A'), std::string(c.mark) != "-") << c.letter;
  }
  // A drive that is not ready leaves the current drive as it was.
  ASSERT_TRUE(platform->select_drive(1));
  EXPECT_FALSE(platform->select_drive('E' - 'A'));
  EXPECT_EQ(platform->current_drive(), 1);
  EXPECT_EQ(platform->open_file("E:\\NEW.TXT", OpenMode::kWrite, FileMode::kBinary), nullptr);
  EXPECT_EQ(platform->create_replacement("E:\\NEW.TXT"), nullptr);
  EXPECT_TRUE(platform->find_files("E:*.*").empty());
}

TEST(PosixDrives, TakesTheStartDirectoryFromTheWorkingDirectory) {
  struct Case {
    const char* name;
    const char* working_directory;  // below the scratch folder
    std::vector<std::string> settings;
    int drive;              // the current drive at the start
    const char* directory;  // its current directory
  };
  const Case cases[] = {
      {"inside a drive", "c/work/Sub", {"DOSDRIVE_C=c", "DOSDRIVE_D=d"}, 2, "WORK\\SUB"},
      {"at a drive's root", "c", {"DOSDRIVE_C=c"}, 2, ""},
      {"inside the deeper of two drives", "c/d/x", {"DOSDRIVE_C=c", "DOSDRIVE_D=c/d"}, 3, "X"},
      {"a component that is no 8.3 name", "c/long_folder_name", {"DOSDRIVE_C=c"}, 25, ""},
      {"a spelling the name does not stand for", "c/work", {"DOSDRIVE_C=c"}, 25, ""},
      {"outside every drive", "elsewhere", {"DOSDRIVE_C=c", "DOSDRIVE_Z=d"}, 24, ""},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    for (const char* folder :
         {"c/work/Sub", "c/WORK", "c/long_folder_name", "c/d/x", "d", "elsewhere"}) {
      fs::create_directories(scratch / folder);
    }
    if (std::string(c.name) != "a spelling the name does not stand for") {
      fs::remove(scratch / "c/WORK");
    }
    std::vector<std::string> settings;
    for (const std::string& setting : c.settings) {
      size_t equals = setting.find('=');
      settings.push_back(setting.substr(0, equals + 1) + (scratch / setting.substr(equals + 1)));
    }
    fs::current_path(scratch / c.working_directory);
    TestPlatform platform(settings);
    EXPECT_EQ(platform->current_drive(), c.drive) << c.name;
    EXPECT_EQ(platform->current_directory(c.drive), c.directory) << c.name;
    EXPECT_EQ(platform->current_directory(2), c.drive == 2 ? c.directory : "") << c.name;
    // What is written relative to the start lands in the working directory.
    auto log = platform->open_file("DRVERR.LST", OpenMode::kWrite, FileMode::kText);
    ASSERT_NE(log, nullptr) << c.name;
    EXPECT_TRUE(log->close());
    EXPECT_TRUE(fs::exists(scratch / (std::string(c.working_directory) + "/DRVERR.LST"))) << c.name;
  }
}

TEST(PosixDrives, NameStandsForTheFirstSpellingInByteOrder) {
  ScratchDirectory scratch;
  write_file(scratch / "C/Printer.mfg", "first");
  write_file(scratch / "C/printer.MFG", "second");
  write_file(scratch / "C/drv.lst", "lower");
  write_file(scratch / "C/DRV.LST", "capitals");
  write_file(scratch / "C/Sub/deep/FILE.TXT", "deep");
  write_file(scratch / "C/real/LINKED.TXT", "linked");
  fs::create_directory_symlink("real", scratch / "C/LINK");
  TestPlatform platform;

  auto contents = [&platform](std::string_view path) {
    auto stream = platform->open_file(path, OpenMode::kRead, FileMode::kBinary);
    return stream ? read_rest(*stream) : "-";
  };
  EXPECT_EQ(contents("C:\\PRINTER.MFG"), "first");
  EXPECT_EQ(contents("c:/printer.mfg"), "first");
  EXPECT_EQ(contents("C:\\DRV.LST"), "capitals");
  EXPECT_EQ(contents("C:\\SUB\\DEEP\\file.txt"), "deep");
  // Folders on the way are real directories, never links.
  EXPECT_EQ(contents("C:\\LINK\\LINKED.TXT"), "-");
  EXPECT_EQ(contents("C:\\REAL\\LINKED.TXT"), "linked");

  auto stream = platform->open_file("C:\\PRINTER.MFG", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->write("rewritten"));
  EXPECT_TRUE(stream->close());
  EXPECT_EQ(read_file(scratch / "C/Printer.mfg"), "rewritten");
  EXPECT_EQ(read_file(scratch / "C/printer.MFG"), "second");
}

TEST(PosixDrives, NewFilesGetTheirNamesInCapitals) {
  ScratchDirectory scratch;
  fs::create_directories(scratch / "C/QuillDir");
  TestPlatform platform;
  auto stream = platform->open_file("c:\\quilldir\\new.drv", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->close());
  auto replacement = platform->create_replacement("C:\\QUILLDIR\\other.drv");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->commit());
  EXPECT_EQ(testing::folder_names(scratch / "C/QuillDir"),
            (std::vector<std::string>{"NEW.DRV", "OTHER.DRV"}));
}

TEST(PosixDrives, ChangesDirectoriesAndTheWorkingDirectoryFollows) {
  ScratchDirectory scratch;
  write_file(scratch / "C/QuillDir/HERE.TXT", "here");
  write_file(scratch / "C/FILE.TXT", "");
  fs::create_directories(scratch / "C/real");
  fs::create_directory_symlink("real", scratch / "C/LINKED");
  fs::create_directories(scratch / "D/Work");
  TestPlatform platform;
  ASSERT_EQ(platform->current_drive(), 25);

  ASSERT_TRUE(platform->select_drive(2));
  EXPECT_EQ(working_directory(), scratch / "C");
  ASSERT_TRUE(platform->change_directory("quilldir"));
  EXPECT_EQ(platform->current_directory(2), "QUILLDIR");
  EXPECT_EQ(working_directory(), scratch / "C/QuillDir");
  auto here = platform->open_file("HERE.TXT", OpenMode::kRead, FileMode::kBinary);
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(read_rest(*here), "here");

  // Another drive's directory changes without the working directory.
  ASSERT_TRUE(platform->change_directory("D:\\WORK"));
  EXPECT_EQ(platform->current_directory(3), "WORK");
  EXPECT_EQ(working_directory(), scratch / "C/QuillDir");
  ASSERT_TRUE(platform->select_drive(3));
  EXPECT_EQ(working_directory(), scratch / "D/Work");

  for (const char* path : {"C:\\MISSING", "C:\\FILE.TXT", "C:\\LINKED", "Q:\\"}) {
    EXPECT_FALSE(platform->change_directory(path)) << path;
  }
  EXPECT_EQ(platform->current_directory(2), "QUILLDIR");
  // ".." stops at the root: no path leaves the drive's folder.
  ASSERT_TRUE(platform->select_drive(2));
  ASSERT_TRUE(platform->change_directory("..\\..\\.."));
  EXPECT_EQ(platform->current_directory(2), "");
  EXPECT_EQ(working_directory(), scratch / "C");
  write_file(scratch / "OUTSIDE.TXT", "outside");
  EXPECT_EQ(platform->open_file("C:\\..\\OUTSIDE.TXT", OpenMode::kRead, FileMode::kBinary),
            nullptr);
}

}  // namespace
}  // namespace prtupg
