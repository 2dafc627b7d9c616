#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/dos_date_time.h"
#include "platform/posix/posix_errors.h"
#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the scratch folders, files and platforms of the tests

// Root passes every permission check of the system: only then does the
// program's own refusal of a read-only file show.
bool running_as_root() { return geteuid() == 0; }

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "C");
    platform_ = std::make_unique<TestPlatform>();
  }

  std::unique_ptr<Stream> open(std::string_view path, OpenMode mode,
                               FileMode file_mode = FileMode::kBinary) {
    return platform().open_file(path, mode, file_mode);
  }
  PosixPlatform& platform() { return **platform_; }

  ScratchDirectory scratch_;
  std::unique_ptr<TestPlatform> platform_;
};

TEST_F(PosixFilesTest, ReadsLinesInPiecesOfAtMostMaxBytes) {
  write_file(scratch_ / "C/LINES.TXT", std::string("0123456789\nab\0c\r\n\nlast", 22));
  auto stream = open("C:\\LINES.TXT", OpenMode::kRead);
  ASSERT_NE(stream, nullptr);
  std::string line = "stale";
  const std::vector<std::string> pieces = {"0123", "4567", "89\n", std::string("ab\0c", 4),
                                           "\r\n", "\n",   "last"};
  for (const std::string& expected : pieces) {
    ASSERT_TRUE(stream->read_line(&line, 4));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(stream->read_line(&line, 4));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(stream->rewind());
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "0123456789\n");
}

TEST_F(PosixFilesTest, ReadsLinesAndReadsAheadAcrossTheBuffersEdge) {
  std::string contents;
  for (int i = 0; i < 20000; ++i) contents += "line " + std::to_string(i) + "\r\n";
  write_file(scratch_ / "C/BIG.TXT", contents);
  auto stream = open("C:\\BIG.TXT", OpenMode::kRead);
  ASSERT_NE(stream, nullptr);
  std::string line;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(stream->read_line(&line, 254));
    ASSERT_EQ(line, "line " + std::to_string(i) + "\r\n");
  }
  EXPECT_FALSE(stream->read_line(&line, 254));

  // Read ahead, after a line: what the buffer holds, then the rest.
  ASSERT_TRUE(stream->rewind());
  std::string all;
  ASSERT_TRUE(stream->read_line(&all, 254));
  int reads = 0;
  while (stream->read_ahead(&line, 254)) {
    all += line;
    ++reads;
  }
  EXPECT_EQ(all, contents);
  EXPECT_GT(reads, 1);
  EXPECT_EQ(line, "");
  EXPECT_FALSE(stream->read_failed());
}

TEST_F(PosixFilesTest, TextModeWritesCarriageReturnLineFeed) {
  auto text = open("C:\\TEXT.TXT", OpenMode::kWrite, FileMode::kText);
  auto binary = open("C:\\BINARY.TXT", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(binary, nullptr);
  for (Stream* stream : {text.get(), binary.get()}) {
    EXPECT_TRUE(stream->write("A : -110\n"));
    EXPECT_TRUE(stream->write("\n\r\nB"));
    EXPECT_TRUE(stream->close());
  }
  EXPECT_EQ(read_file(scratch_ / "C/TEXT.TXT"), "A : -110\r\n\r\n\r\r\nB");
  EXPECT_EQ(read_file(scratch_ / "C/BINARY.TXT"), "A : -110\n\n\r\nB");
  // Reading is never translated.
  auto again = open("C:\\TEXT.TXT", OpenMode::kRead, FileMode::kText);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(read_rest(*again), "A : -110\r\n\r\n\r\r\nB");
}

TEST_F(PosixFilesTest, UpdateWritesWhereReadingStopped) {
  write_file(scratch_ / "C/UPDATE.TXT", "first\nsecond\nthird\n");
  auto stream = open("C:\\UPDATE.TXT", OpenMode::kReadUpdate);
  ASSERT_NE(stream, nullptr);
  std::string line;
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_TRUE(stream->write("SECOND"));
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "\n");
  ASSERT_TRUE(stream->rewind());
  EXPECT_EQ(read_rest(*stream), "first\nSECOND\nthird\n");
  EXPECT_TRUE(stream->close());
  EXPECT_EQ(read_file(scratch_ / "C/UPDATE.TXT"), "first\nSECOND\nthird\n");
  // A closed stream refuses everything.
  EXPECT_FALSE(stream->read_line(&line, 254));
  EXPECT_FALSE(stream->write("x"));
  EXPECT_FALSE(stream->flush());
  EXPECT_FALSE(stream->close());
}

TEST_F(PosixFilesTest, WriteModeEmptiesAnExistingFile) {
  write_file(scratch_ / "C/OLD.TXT", "old contents");
  auto stream = open("C:\\OLD.TXT", OpenMode::kWrite);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(read_file(scratch_ / "C/OLD.TXT"), "");
  EXPECT_TRUE(stream->write("new"));
  EXPECT_TRUE(stream->flush());
  EXPECT_EQ(read_file(scratch_ / "C/OLD.TXT"), "new");
}

TEST_F(PosixFilesTest, RefusesUpdateOfAReadOnlyFileEvenForRoot) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: for others the system refuses the update";
  write_file(scratch_ / "C/LOCKED.DRV", "locked");
  fs::permissions(scratch_ / "C/LOCKED.DRV", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(open("C:\\LOCKED.DRV", OpenMode::kReadUpdate), nullptr);
  auto reading = open("C:\\LOCKED.DRV", OpenMode::kRead);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(read_rest(*reading), "locked");
}

TEST_F(PosixFilesTest, OpensOnlyRegularFilesAndNeverBlocks) {
  ASSERT_EQ(mkfifo((scratch_ / "C/PIPE.TXT").c_str(), 0666), 0);
  fs::create_directories(scratch_ / "C/FOLDER.TXT");
  for (const char* path : {"C:\\PIPE.TXT", "C:\\FOLDER.TXT", "C:\\MISSING.TXT"}) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadUpdate, OpenMode::kWrite}) {
      if (mode == OpenMode::kWrite && std::string(path) == "C:\\MISSING.TXT") continue;
      EXPECT_EQ(open(path, mode), nullptr) << path << " mode " << static_cast<int>(mode);
    }
  }
  EXPECT_TRUE(fs::is_fifo(scratch_ / "C/PIPE.TXT"));
  EXPECT_TRUE(fs::is_directory(scratch_ / "C/FOLDER.TXT"));
}

TEST_F(PosixFilesTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  write_file(scratch_ / "TARGET.TXT", "keep");
  fs::create_symlink(scratch_ / "TARGET.TXT", scratch_ / "C/OUT.TXT");
  fs::create_symlink(scratch_ / "TARGET.TXT", scratch_ / "C/REPLACED.TXT");
  // A link is not a file.
  EXPECT_EQ(open("C:\\OUT.TXT", OpenMode::kRead), nullptr);
  EXPECT_EQ(open("C:\\OUT.TXT", OpenMode::kReadUpdate), nullptr);

  auto stream = open("C:\\OUT.TXT", OpenMode::kWrite);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->write("new"));
  EXPECT_TRUE(stream->close());
  auto replacement = platform().create_replacement("C:\\REPLACED.TXT");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write("replaced"));
  EXPECT_TRUE(replacement->commit());

  EXPECT_EQ(read_file(scratch_ / "TARGET.TXT"), "keep");
  EXPECT_FALSE(fs::is_symlink(scratch_ / "C/OUT.TXT"));
  EXPECT_FALSE(fs::is_symlink(scratch_ / "C/REPLACED.TXT"));
  EXPECT_EQ(read_file(scratch_ / "C/OUT.TXT"), "new");
  EXPECT_EQ(read_file(scratch_ / "C/REPLACED.TXT"), "replaced");
}

TEST_F(PosixFilesTest, ReplacementTakesTheNameOnlyOnCommit) {
  write_file(scratch_ / "C/DRIVER.DRV", "old");
  auto replacement = platform().create_replacement("C:\\DRIVER.DRV");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write(std::string(100000, 'n')));
  std::vector<std::string> names = folder_names(scratch_ / "C");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].substr(0, 8), ".prtupg-");
  EXPECT_EQ(read_file(scratch_ / "C/DRIVER.DRV"), "old");

  EXPECT_TRUE(replacement->commit());
  EXPECT_EQ(read_file(scratch_ / "C/DRIVER.DRV"), std::string(100000, 'n'));
  EXPECT_EQ(folder_names(scratch_ / "C"), std::vector<std::string>{"DRIVER.DRV"});
  EXPECT_FALSE(replacement->commit());
}

TEST_F(PosixFilesTest, AbandonedOrFailedReplacementLeavesTheTargetAsItWas) {
  write_file(scratch_ / "C/DRIVER.DRV", "old");
  {
    auto abandoned = platform().create_replacement("C:\\DRIVER.DRV");
    ASSERT_NE(abandoned, nullptr);
    EXPECT_TRUE(abandoned->write("never"));
  }
  EXPECT_EQ(folder_names(scratch_ / "C"), std::vector<std::string>{"DRIVER.DRV"});
  EXPECT_EQ(read_file(scratch_ / "C/DRIVER.DRV"), "old");

  // A folder that took the name while the file was written.
  auto failing = platform().create_replacement("C:\\FOLDER.DRV");
  ASSERT_NE(failing, nullptr);
  EXPECT_TRUE(failing->write("data"));
  fs::create_directories(scratch_ / "C/FOLDER.DRV/inside");
  EXPECT_FALSE(failing->commit());
  EXPECT_EQ(folder_names(scratch_ / "C"), (std::vector<std::string>{"DRIVER.DRV", "FOLDER.DRV"}));
  EXPECT_EQ(platform().create_replacement("C:\\MISSING\\X.DRV"), nullptr);
}

TEST_F(PosixFilesTest, NoReplacementTakesTheNameOfAFolder) {
  fs::create_directories(scratch_ / "C/FOLDER.DRV/inside");
  EXPECT_EQ(platform().create_replacement("C:\\FOLDER.DRV"), nullptr);
  EXPECT_EQ(platform().create_replacement("C:\\folder.drv"), nullptr);
  EXPECT_EQ(folder_names(scratch_ / "C"), std::vector<std::string>{"FOLDER.DRV"});
  EXPECT_TRUE(fs::is_directory(scratch_ / "C/FOLDER.DRV/inside"));
}

TEST_F(PosixFilesTest, ReplacementLeavesOneFileOfTheName) {
  write_file(scratch_ / "C/Driver.drv", "first spelling");
  write_file(scratch_ / "C/driver.DRV", "second spelling");
  write_file(scratch_ / "C/OTHER.DRV", "other");
  auto replacement = platform().create_replacement("C:\\DRIVER.DRV");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write("new"));
  EXPECT_TRUE(replacement->commit());
  EXPECT_EQ(folder_names(scratch_ / "C"), (std::vector<std::string>{"Driver.drv", "OTHER.DRV"}));
  EXPECT_EQ(read_file(scratch_ / "C/Driver.drv"), "new");
}

TEST_F(PosixFilesTest, ReplacementKeepsThePermissionsOfTheFileItReplaces) {
  struct Case {
    const char* name;
    std::optional<fs::perms> before;  // none: a new file
    fs::perms after;
  };
  using fs::perms;
  const Case cases[] = {
      {"READONLY.DRV", perms::owner_read | perms::group_read | perms::others_read,
       perms::owner_read | perms::group_read | perms::others_read},
      {"PRIVATE.DRV", perms::owner_read | perms::owner_write | perms::group_read,
       perms::owner_read | perms::owner_write | perms::group_read},
      {"NEW.DRV", std::nullopt,
       perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
  };
  mode_t mask = umask(022);
  for (const Case& c : cases) {
    std::string path = scratch_ / ("C/" + std::string(c.name));
    if (c.before) {
      write_file(path, "old");
      fs::permissions(path, *c.before);
    }
    auto replacement = platform().create_replacement(std::string("C:\\") + c.name);
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(replacement->write("new"));
    EXPECT_TRUE(replacement->commit()) << c.name;
    EXPECT_EQ(fs::status(path).permissions(), c.after) << c.name;
    EXPECT_EQ(read_file(path), "new");
  }
  umask(mask);
}

TEST_F(PosixFilesTest, ReplacementKeepsTheOwnerOfTheFileItReplacesWhenRunAsRoot) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: only root may give a file away";
  constexpr uid_t kOwner = 65534;
  constexpr gid_t kGroup = 65534;
  std::string path = scratch_ / "C/THEIRS.DRV";
  write_file(path, "old");
  ASSERT_EQ(chown(path.c_str(), kOwner, kGroup), 0);
  auto replacement = platform().create_replacement("C:\\THEIRS.DRV");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write("new"));
  EXPECT_TRUE(replacement->commit());
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kOwner);
  EXPECT_EQ(info.st_gid, kGroup);
  EXPECT_EQ(read_file(path), "new");
}

// The probes of a command that opens nothing for writing tell what an open
// for updating, or a new file in the folder, meets.
TEST_F(PosixFilesTest, TheWriteProbesAgreeWithTheWrites) {
  write_file(scratch_ / "C/PLAIN.DRV", "plain");
  write_file(scratch_ / "C/LOCKED.DRV", "read-only");
  fs::permissions(scratch_ / "C/LOCKED.DRV", fs::perms::owner_read);
  fs::create_directories(scratch_ / "C/FOLDER.DRV");
  fs::create_symlink(scratch_ / "C/PLAIN.DRV", scratch_ / "C/LINK.DRV");
  ASSERT_EQ(mkfifo((scratch_ / "C/PIPE.DRV").c_str(), 0666), 0);
  fs::create_directories(scratch_ / "C/SHUT");
  fs::permissions(scratch_ / "C/SHUT", fs::perms::owner_read | fs::perms::owner_exec);
  for (const char* name :
       {"PLAIN.DRV", "LOCKED.DRV", "FOLDER.DRV", "LINK.DRV", "PIPE.DRV", "MISSING.DRV"}) {
    std::string path = std::string("C:\\") + name;
    EXPECT_EQ(platform().file_writable(path), open(path, OpenMode::kReadUpdate) != nullptr) << name;
  }
  EXPECT_TRUE(platform().file_writable("C:\\PLAIN.DRV"));
  EXPECT_FALSE(platform().file_writable("C:\\LOCKED.DRV"));
  EXPECT_EQ(platform().last_error().host_path, std::string(scratch_ / "C/LOCKED.DRV"));
  EXPECT_TRUE(platform().folder_writable("C:\\"));
  EXPECT_EQ(platform().folder_writable("C:\\SHUT"),
            open("C:\\SHUT\\NEW.LST", OpenMode::kWrite) != nullptr);
  EXPECT_FALSE(platform().folder_writable("C:\\NOWHERE"));
  fs::permissions(scratch_ / "C/SHUT", fs::perms::owner_all);
}

// Each failing operation leaves its cause: what was attempted, on which host
// path, and the system's reason.
TEST_F(PosixFilesTest, FailuresKeepTheirCause) {
  write_file(scratch_ / "C/LOCKED.DRV", "read-only");
  fs::permissions(scratch_ / "C/LOCKED.DRV", fs::perms::owner_read);
  write_file(scratch_ / "C/TAKEN.DRV", "taken");
  write_file(scratch_ / "C/OLD.DRV", "driver");
  fs::create_directories(scratch_ / "C/FOLDER.DRV");
  std::string c = scratch_ / "C";
  struct Case {
    const char* what;
    std::function<bool(PosixPlatform&)> fails;  // true when the operation failed
    PlatformError cause;
  };
  const Case cases[] = {
      {"missing file",
       [](PosixPlatform& p) {
         return !p.open_file("C:\\MISSING.DRV", OpenMode::kRead, FileMode::kBinary);
       },
       {"open", c + "/MISSING.DRV", ENOENT, "No such file or directory"}},
      {"folder",
       [](PosixPlatform& p) {
         return !p.open_file("C:\\FOLDER.DRV", OpenMode::kRead, FileMode::kBinary);
       },
       {"open", c + "/FOLDER.DRV", 0, "not a regular file"}},
      {"read-only",
       [](PosixPlatform& p) {
         return !p.open_file("C:\\LOCKED.DRV", OpenMode::kReadUpdate, FileMode::kBinary);
       },
       running_as_root() ? PlatformError{"open", c + "/LOCKED.DRV", 0, "read-only file"}
                         : PlatformError{"open", c + "/LOCKED.DRV", EACCES, "Permission denied"}},
      {"rename onto a file",
       [](PosixPlatform& p) { return !p.rename_file("C:\\OLD.DRV", "C:\\TAKEN.DRV"); },
       {"rename", c + "/TAKEN.DRV", 0, "the target exists"}},
      {"remove missing",
       [](PosixPlatform& p) { return !p.remove_file("C:\\GONE.DRV"); },
       {"remove", c + "/GONE.DRV", ENOENT, "No such file or directory"}},
      {"replacement of a folder",
       [](PosixPlatform& p) { return !p.create_replacement("C:\\FOLDER.DRV"); },
       {"create", c + "/FOLDER.DRV", 0, "a folder has that name"}},
      {"drive not ready",
       [](PosixPlatform& p) {
         return !p.open_file("Q:\\X.DRV", OpenMode::kRead, FileMode::kBinary);
       },
       {"open", "", 0, "Q:\\X.DRV: no such drive or folder, or not a valid name"}},
      {"extractor missing",
       [](PosixPlatform& p) {
         return p.run_silenced("pkxarc", {{"pkxarc", false}}).kind ==
                ChildOutcome::Kind::kNotStarted;
       },
       {"start", "pkxarc", 0, "not found in PATH"}},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(k.fails(platform())) << k.what;
    PlatformError cause = platform().last_error();
    EXPECT_EQ(cause.operation, k.cause.operation) << k.what;
    EXPECT_EQ(cause.host_path, k.cause.host_path) << k.what;
    EXPECT_EQ(cause.number, k.cause.number) << k.what;
    EXPECT_EQ(cause.reason, k.cause.reason) << k.what;
  }
  EXPECT_EQ(platform().last_error().describe(), "start pkxarc: not found in PATH");
}

TEST_F(PosixFilesTest, RenamesOnlyToANameThatIsFree) {
  write_file(scratch_ / "C/Old.Drv", "driver");
  write_file(scratch_ / "C/taken.drv", "taken");
  fs::create_directories(scratch_ / "C/FOLDER");
  EXPECT_FALSE(platform().rename_file("C:\\OLD.DRV", "C:\\TAKEN.DRV"));
  EXPECT_FALSE(platform().rename_file("C:\\MISSING.DRV", "C:\\FREE.DRV"));
  EXPECT_FALSE(platform().rename_file("C:\\FOLDER", "C:\\FREE"));
  EXPECT_EQ(read_file(scratch_ / "C/taken.drv"), "taken");
  EXPECT_TRUE(platform().rename_file("C:\\OLD.DRV", "c:\\new.$$$"));
  EXPECT_EQ(folder_names(scratch_ / "C"),
            (std::vector<std::string>{"FOLDER", "NEW.$$$", "taken.drv"}));
  EXPECT_EQ(read_file(scratch_ / "C/NEW.$$$"), "driver");
}

TEST_F(PosixFilesTest, RemovesRegularFilesOnly) {
  write_file(scratch_ / "C/gone.drv", "");
  write_file(scratch_ / "TARGET.TXT", "keep");
  fs::create_symlink(scratch_ / "TARGET.TXT", scratch_ / "C/LINK.DRV");
  fs::create_directories(scratch_ / "C/FOLDER.DRV");
  EXPECT_TRUE(platform().remove_file("C:\\GONE.DRV"));
  EXPECT_FALSE(platform().remove_file("C:\\GONE.DRV"));
  EXPECT_FALSE(platform().remove_file("C:\\LINK.DRV"));
  EXPECT_FALSE(platform().remove_file("C:\\FOLDER.DRV"));
  EXPECT_EQ(folder_names(scratch_ / "C"), (std::vector<std::string>{"FOLDER.DRV", "LINK.DRV"}));
}

TEST(PosixFileBuffer, ReportsAFailedWriteAtFlushAndClose) {
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  FileBuffer file(fd, FileMode::kBinary, "/dev/full");
  EXPECT_TRUE(file.write("buffered"));
  EXPECT_FALSE(file.flush());
  EXPECT_EQ(last_failure().describe(), "write /dev/full: No space left on device");
  EXPECT_FALSE(file.write("more"));
  EXPECT_FALSE(file.close());
}

TEST(PosixFileBuffer, ReportsAWriteThatOverflowsTheBuffer) {
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  FileBuffer file(fd, FileMode::kBinary, "/dev/full");
  EXPECT_FALSE(file.write(std::string(200000, 'x')));
  EXPECT_FALSE(file.close());
}

TEST(PosixFileBuffer, TellsAReadErrorFromTheEndOfTheFile) {
  // A descriptor open for writing only cannot be read.
  FileBuffer unreadable(::open("/dev/null", O_WRONLY | O_CLOEXEC), FileMode::kBinary, "/dev/null");
  std::string line = "stale";
  EXPECT_FALSE(unreadable.read_line(&line, 80));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(unreadable.read_failed());
  line = "stale";
  EXPECT_FALSE(unreadable.read_ahead(&line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(unreadable.rewind());
  EXPECT_FALSE(unreadable.read_failed());

  FileBuffer empty(::open("/dev/null", O_RDONLY | O_CLOEXEC), FileMode::kBinary, "/dev/null");
  EXPECT_FALSE(empty.read_line(&line, 80));
  EXPECT_FALSE(empty.read_failed());
}

class DosDateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    if (tz != nullptr) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> saved_tz_;
};

// The packing and the clamping are dos_date_time.h's; here the seconds
// become the local time.
TEST_F(DosDateTimeTest, TakesTheSecondsInLocalTime) {
  DosDateTime stamp = dos_date_time(time_t{981173106});  // 2001-02-03 04:05:06
  EXPECT_EQ(stamp.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(stamp.time, (4 << 11) | (5 << 5) | 3);
  EXPECT_EQ(dos_date_time(time_t{315532799}).date, kEarliestDosTime.date);  // 1979-12-31
  EXPECT_EQ(dos_date_time(time_t{4354819200}).date, kLatestDosTime.date);   // 2108-01-01
}

TEST_F(DosDateTimeTest, StreamGivesItsFilesModificationTime) {
  ScratchDirectory scratch;
  write_file(scratch / "C/STAMP.FFF", "");
  timespec times[2] = {{981173106, 0}, {981173106, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (scratch / "C/STAMP.FFF").c_str(), times, 0), 0);
  TestPlatform platform;
  auto stream = platform->open_file("C:\\STAMP.FFF", OpenMode::kRead, FileMode::kBinary);
  ASSERT_NE(stream, nullptr);
  DosDateTime stamp = stream->date_time();
  EXPECT_EQ(stamp.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(stamp.time, (4 << 11) | (5 << 5) | 3);
}

}  // namespace
}  // namespace prtupg
