#include "platform/win32/win32_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_date_time.h"
#include "support/win32_testing.h"

namespace prtupg {
namespace {

using namespace testing;  // the scratch folders, files and platforms of the tests

class Win32FilesTest : public ::testing::Test {
 protected:
  Win32FilesTest() { std::filesystem::create_directories(scratch_ / L"C"); }
  std::wstring c(std::wstring_view name) { return scratch_ / (L"C\\" + std::wstring(name)); }

  ScratchDirectory scratch_;
};

TEST_F(Win32FilesTest, ReadsLinesInPiecesOfAtMostMaxBytes) {
  write_file(c(L"LINES.TXT"), "first line\r\nsecond\n\nlast without end");
  TestPlatform platform;
  auto stream = platform->open_file("C:\\LINES.TXT", OpenMode::kRead, FileMode::kText);
  ASSERT_NE(stream, nullptr);
  std::string line;
  ASSERT_TRUE(stream->read_line(&line, 6));
  EXPECT_EQ(line, "first ");
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "line\r\n");  // reading is never translated
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "second\n");
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "\n");
  ASSERT_TRUE(stream->read_line(&line, 254));
  EXPECT_EQ(line, "last without end");
  EXPECT_FALSE(stream->read_line(&line, 254));
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(stream->rewind());
  EXPECT_EQ(read_rest(*stream), "first line\r\nsecond\n\nlast without end");
}

TEST_F(Win32FilesTest, WritesTextAndUpdatesWhereReadingStopped) {
  TestPlatform platform;
  auto out = platform->open_file("C:\\new.txt", OpenMode::kWrite, FileMode::kText);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->write("one\ntwo\n"));
  EXPECT_TRUE(out->close());
  EXPECT_EQ(folder_names(scratch_ / L"C"), std::vector<std::wstring>{L"NEW.TXT"});
  EXPECT_EQ(read_file(c(L"NEW.TXT")), "one\r\ntwo\r\n");

  auto update = platform->open_file("C:\\NEW.TXT", OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_NE(update, nullptr);
  std::string line;
  ASSERT_TRUE(update->read_line(&line, 254));
  EXPECT_TRUE(update->write("TWO"));
  EXPECT_TRUE(update->close());
  EXPECT_EQ(read_file(c(L"NEW.TXT")), "one\r\nTWO\r\n");

  auto empty = platform->open_file("C:\\NEW.TXT", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->close());
  EXPECT_EQ(read_file(c(L"NEW.TXT")), "");
}

// The probes of a command that opens nothing for writing tell what an open
// for updating meets.
TEST_F(Win32FilesTest, TheWriteProbesAgreeWithTheWrites) {
  write_file(c(L"PLAIN.DRV"), "plain");
  write_file(c(L"RO.DRV"), "read-only");
  ASSERT_TRUE(SetFileAttributesW(c(L"RO.DRV").c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directories(c(L"FOLDER.DRV"));
  TestPlatform platform;
  for (const char* name : {"PLAIN.DRV", "RO.DRV", "FOLDER.DRV", "MISSING.DRV"}) {
    std::string path = std::string("C:\\") + name;
    EXPECT_EQ(platform->file_writable(path),
              platform->open_file(path, OpenMode::kReadUpdate, FileMode::kBinary) != nullptr)
        << name;
  }
  EXPECT_TRUE(platform->file_writable("C:\\PLAIN.DRV"));
  EXPECT_FALSE(platform->file_writable("C:\\RO.DRV"));
  EXPECT_TRUE(platform->folder_writable("C:\\"));
  EXPECT_FALSE(platform->folder_writable("C:\\NOWHERE"));
}

TEST_F(Win32FilesTest, OpensOnlyPlainFilesAndUpdatesOnlyWritableOnes) {
  write_file(c(L"RO.TXT"), "read-only");
  ASSERT_TRUE(SetFileAttributesW(c(L"RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directories(c(L"FOLDER"));
  TestPlatform platform;
  EXPECT_NE(platform->open_file("C:\\RO.TXT", OpenMode::kRead, FileMode::kBinary), nullptr);
  EXPECT_EQ(platform->open_file("C:\\RO.TXT", OpenMode::kReadUpdate, FileMode::kBinary), nullptr);
  EXPECT_EQ(platform->open_file("C:\\MISSING.TXT", OpenMode::kRead, FileMode::kBinary), nullptr);
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadUpdate, OpenMode::kWrite}) {
    EXPECT_EQ(platform->open_file("C:\\FOLDER", mode, FileMode::kBinary), nullptr);
  }
  // Device names are plain names here: NUL is a file like any other.
  auto device = platform->open_file("C:\\NUL", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->write("kept"));
  EXPECT_TRUE(device->close());
  EXPECT_EQ(read_file(extended_path(c(L"NUL"))), "kept");
}

TEST_F(Win32FilesTest, ReplacementTakesTheNameOnlyOnCommit) {
  write_file(c(L"target.drv"), "old");
  TestPlatform platform;
  auto replacement = platform->create_replacement("C:\\TARGET.DRV");
  ASSERT_NE(replacement, nullptr);
  EXPECT_TRUE(replacement->write("new contents"));
  EXPECT_EQ(read_file(c(L"TARGET.DRV")), "old");
  EXPECT_EQ(folder_names(scratch_ / L"C").size(), 2u);  // the target and the temporary file
  EXPECT_TRUE(replacement->commit());
  EXPECT_EQ(read_file(c(L"TARGET.DRV")), "new contents");
  EXPECT_EQ(folder_names(scratch_ / L"C").size(), 1u);
  EXPECT_FALSE(replacement->commit());
}

TEST_F(Win32FilesTest, AbandonedReplacementLeavesTheTargetAsItWas) {
  write_file(c(L"TARGET.DRV"), "old");
  std::filesystem::create_directories(c(L"FOLDER.DRV"));
  TestPlatform platform;
  {
    auto replacement = platform->create_replacement("C:\\TARGET.DRV");
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(replacement->write("new"));
  }
  EXPECT_EQ(platform->create_replacement("C:\\FOLDER.DRV"), nullptr);
  EXPECT_EQ(platform->create_replacement("C:\\MISSING\\X.DRV"), nullptr);
  EXPECT_EQ(folder_names(scratch_ / L"C"),
            (std::vector<std::wstring>{L"FOLDER.DRV", L"TARGET.DRV"}));
  EXPECT_EQ(read_file(c(L"TARGET.DRV")), "old");
}

TEST_F(Win32FilesTest, ReplacesReadOnlyAndOpenTargets) {
  write_file(c(L"RO.MFG"), "read-only");
  ASSERT_TRUE(SetFileAttributesW(c(L"RO.MFG").c_str(), FILE_ATTRIBUTE_READONLY));
  write_file(c(L"OPEN.MFG"), "held open");
  TestPlatform platform;
  auto held = platform->open_file("C:\\OPEN.MFG", OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_NE(held, nullptr);
  for (const char* name : {"C:\\RO.MFG", "C:\\OPEN.MFG"}) {
    auto replacement = platform->create_replacement(name);
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(replacement->write("replaced"));
    EXPECT_TRUE(replacement->commit()) << name;
  }
  EXPECT_EQ(read_file(c(L"RO.MFG")), "replaced");
  EXPECT_EQ(read_file(c(L"OPEN.MFG")), "replaced");
  // The holder still reads the file it opened.
  std::string line;
  ASSERT_TRUE(held->read_line(&line, 254));
  EXPECT_EQ(line, "held open");
  held.reset();
  EXPECT_EQ(folder_names(scratch_ / L"C"), (std::vector<std::wstring>{L"OPEN.MFG", L"RO.MFG"}));
}

TEST_F(Win32FilesTest, ReplacementTakesThePermissionsOfItsModelOrOfTheFileItReplaces) {
  write_file(c(L"OLD.DRV"), "a read-only driver");
  ASSERT_TRUE(SetFileAttributesW(c(L"OLD.DRV").c_str(), FILE_ATTRIBUTE_READONLY));
  write_file(c(L"HIDDEN.LST"), "hidden");
  ASSERT_TRUE(SetFileAttributesW(c(L"HIDDEN.LST").c_str(), FILE_ATTRIBUTE_HIDDEN));
  TestPlatform platform;
  struct Case {
    const char* target;
    const char* model;
    DWORD attributes;
  };
  const Case cases[] = {
      {"C:\\OLD.$$$", "C:\\OLD.DRV", FILE_ATTRIBUTE_READONLY},  // a converted driver
      {"C:\\HIDDEN.LST", "C:\\HIDDEN.LST", FILE_ATTRIBUTE_HIDDEN},
      {"C:\\NEW.LST", "C:\\GONE.DRV", 0},  // the model is gone: a new file's
  };
  for (const Case& test : cases) {
    auto replacement = platform->create_replacement(test.target, test.model);
    ASSERT_NE(replacement, nullptr) << test.target;
    EXPECT_TRUE(replacement->write("new"));
    EXPECT_TRUE(replacement->commit()) << test.target;
    std::string name = std::string(test.target).substr(3);
    EXPECT_EQ(GetFileAttributesW(c(std::wstring(name.begin(), name.end())).c_str()) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              test.attributes)
        << test.target;
  }
}

TEST_F(Win32FilesTest, FailuresKeepTheirCause) {
  // Made before the platform lists the folder, as a run's folder is.
  write_file(c(L"A.DRV"), "");
  write_file(c(L"B.DRV"), "");
  TestPlatform platform;
  EXPECT_EQ(platform->open_file("C:\\MISSING.TXT", OpenMode::kRead, FileMode::kBinary), nullptr);
  PlatformError error = platform->last_error();
  EXPECT_EQ(error.operation, "open");
  EXPECT_EQ(error.number, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(error.host_path.ends_with("\\C\\MISSING.TXT")) << error.host_path;
  EXPECT_FALSE(error.reason.empty());
  EXPECT_FALSE(platform->remove_file("B:\\X.DRV"));
  EXPECT_EQ(platform->last_error().describe(),
            "remove: B:\\X.DRV: no such drive or folder, or not a valid name");
  EXPECT_FALSE(platform->rename_file("C:\\A.DRV", "C:\\B.DRV"));
  EXPECT_EQ(platform->last_error().reason, "the target exists");
  auto stream = platform->open_file("C:\\A.DRV", OpenMode::kRead, FileMode::kBinary);
  ASSERT_NE(stream, nullptr);
  std::string line;
  EXPECT_FALSE(stream->read_line(&line, 254));
  EXPECT_FALSE(stream->read_failed());  // the end of the file, no error
}

TEST_F(Win32FilesTest, RemovesTheTemporariesOfInterruptedRuns) {
  write_file(c(L".prtupg-ABC123"), "");
  write_file(c(L".pkxarc-XYZ789"), "");
  write_file(c(L"KEEP.DRV"), "");
  std::filesystem::create_directories(c(L".prtupg-folder"));
  TestPlatform platform;
  ASSERT_TRUE(platform->change_directory("C:\\"));
  ASSERT_TRUE(platform->select_drive(2));
  platform->remove_stale_temporaries();
  EXPECT_EQ(folder_names(scratch_ / L"C"),
            (std::vector<std::wstring>{L".prtupg-folder", L"KEEP.DRV"}));
}

// The file time of a time in seconds since 1970.
FILETIME file_time(long long seconds) {
  ULARGE_INTEGER ticks;
  ticks.QuadPart = static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ULL;
  return {ticks.LowPart, ticks.HighPart};
}

// The packing and the clamping are dos_date_time.h's; here the file times
// become the local time, the earliest and the latest among them.
TEST(Win32DosDateTime, TakesFileTimesInLocalTime) {
  const ZoneRules utc = [](int) {
    return std::optional<TIME_ZONE_INFORMATION>(TIME_ZONE_INFORMATION{});
  };
  struct Case {
    long long time;
    uint16_t date;
    uint16_t time_word;
  };
  const Case cases[] = {
      {981173106, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},  // 2001-02-03 04:05:06
      {-86400, kEarliestDosTime.date, kEarliestDosTime.time},           // 1969
      {-11644473600LL, kEarliestDosTime.date, kEarliestDosTime.time},   // 1601
      {40000000000, kLatestDosTime.date, kLatestDosTime.time},          // 3237
  };
  for (const Case& c : cases) {
    DosDateTime result = dos_date_time(file_time(c.time), utc);
    EXPECT_EQ(result.date, c.date) << c.time;
    EXPECT_EQ(result.time, c.time_word) << c.time;
  }
  FILETIME beyond = {0xFFFFFFFFu, 0xFFFFFFFFu};  // no SYSTEMTIME has it
  EXPECT_EQ(dos_date_time(beyond, utc).date, (127 << 9) | (12 << 5) | 31);
}

// A TZ variable in POSIX form, which the C runtime cannot parse (and reads
// as UTC with U.S. daylight rules), changes nothing: the stamp is the
// system zone's.
TEST(Win32DosDateTime, StreamGivesItsFilesTimeInTheSystemZoneWhateverTzSays) {
  std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  _putenv_s("TZ", "Europe/Berlin");
  _tzset();
  ScratchDirectory scratch;
  write_file(scratch / L"C\\STAMP.FFF", "");
  const FILETIME july = file_time(994133106);  // 2001-07-03 04:05:06 UTC
  {
    UniqueHandle file(CreateFileW((scratch / L"C\\STAMP.FFF").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &july));
  }
  TestPlatform platform;
  auto stream = platform->open_file("C:\\STAMP.FFF", OpenMode::kRead, FileMode::kBinary);
  ASSERT_NE(stream, nullptr);
  DosDateTime stamp = stream->date_time();
  DosDateTime expected = dos_date_time(july, system_zone_rules());
  _putenv_s("TZ", saved.c_str());
  _tzset();
  EXPECT_EQ(stamp.date, expected.date);
  EXPECT_EQ(stamp.time, expected.time);
}

}  // namespace
}  // namespace prtupg
