#include "diskettes/support_file.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/error_log.h"
#include "diskettes/catalogue.h"
#include "support/dos_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

// 1991-06-15 14:30:20 as DOS words; their sum, the stamp, is 0x8A99.
constexpr DosDateTime kInstalled = {14 * 2048 + 30 * 32 + 20 / 2, 11 * 512 + 6 * 32 + 15};
constexpr uint16_t kInstalledStamp = 0x8A99;
// The time of the copies the extractor unpacks.
constexpr DosDateTime kUnpacked = {0x0100, 0x2000};

struct Member {
  std::string name;
  std::string data;
  bool read_only = false;
};

// A driver directory with support files, a catalogue, the diskettes in
// drive A: and an extractor that unpacks the members of an archive.
class SupportFileTest : public ::testing::Test {
 protected:
  SupportFileTest() {
    world_.platform.child = [this](FakePlatform& platform, const std::vector<ChildArgument>& argv) {
      open_streams_during_unpack_.push_back(platform.open_streams());
      std::string archive = argv.at(2).text.substr(2);  // behind "A:"
      unpacked_.push_back(archive);
      for (const Member& member : archives_[archive]) {
        platform.put_file("C:\\QUILLDIR\\" + member.name, member.data, kUnpacked);
        platform.file_entry("C:\\QUILLDIR\\" + member.name)->read_only = member.read_only;
      }
      return ChildOutcome{ChildOutcome::Kind::kExited, extractor_status_};
    };
  }

  void catalogue(std::string_view text) {
    world_.platform.put_file("A:\\PRTUPG.001", text);
    auto file = world_.platform.open_file("A:\\PRTUPG.001", OpenMode::kRead, FileMode::kBinary);
    ASSERT_EQ(load_catalogue(world_.run->memory, *file, world_.run->diskettes.catalogue), kOk);
  }

  // An archive on the diskette in the drive, and what it holds.
  void diskette(const std::string& archive, std::vector<Member> members) {
    world_.platform.put_file("A:\\" + archive, "archive");
    archives_[archive] = std::move(members);
  }

  void installed(const std::string& name, const std::string& data, DosDateTime time = kInstalled) {
    world_.platform.put_file("C:\\QUILLDIR\\" + name, data, time);
  }

  std::string contents(const std::unique_ptr<Stream>& stream) {
    std::string all, line;
    EXPECT_TRUE(stream->rewind());
    while (stream->read_line(&line, 255)) all += line;
    return all;
  }

  std::unique_ptr<Stream> open(std::string_view name, std::string_view extension) {
    SupportFile opened = open_support_file(world_.run->diskettes, name, extension);
    EXPECT_TRUE(opened.status.ok());
    return std::move(opened.file);
  }

  bool prompted() const {
    return world_.platform.printed().find("Insert Diskette") != std::string::npos;
  }

  TestWorld world_;
  std::map<std::string, std::vector<Member>> archives_;
  std::vector<std::string> unpacked_;  // the archives unpacked, in order
  std::vector<int> open_streams_during_unpack_;
  int extractor_status_ = 0;
};

TEST(FileStampTest, SumsTheWordsModulo65536) {
  EXPECT_EQ(file_stamp(kInstalled), kInstalledStamp);
  EXPECT_EQ(file_stamp({0xC000, 0x5000}), 0x1000);
  EXPECT_EQ(file_stamp({0, 0}), 0);
}

// One support file asked for, and what the open gives: its contents, or
// nothing (no current copy).
struct Request {
  const char* name;
  const char* extension;
  std::optional<std::string> contents;
};

// A driver directory, a catalogue and diskettes, the files asked for in
// turn, and the archives unpacked for them in that order. Every archive
// stands in the drive, so no prompt is shown.
struct OpenCase {
  const char* what;
  std::string catalogue;
  std::vector<Member> installed;  // with the stamp kInstalledStamp
  std::map<std::string, std::vector<Member>> diskettes;
  std::vector<Request> requests;
  std::vector<std::string> unpacked;
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.what; }

class SupportFileOpenTest : public SupportFileTest,
                            public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SupportFileOpenTest, FetchesOnlyAListedFileThatIsMissingOrStale) {
  const OpenCase& c = GetParam();
  catalogue(c.catalogue);
  for (const Member& file : c.installed) {
    installed(file.name, file.data);
    world_.platform.file_entry("C:\\QUILLDIR\\" + file.name)->read_only = file.read_only;
  }
  for (const auto& [archive, members] : c.diskettes) diskette(archive, members);
  for (const Request& request : c.requests) {
    std::unique_ptr<Stream> file = open(request.name, request.extension);
    if (request.contents) {
      ASSERT_NE(file, nullptr) << request.name << request.extension;
      EXPECT_EQ(contents(file), *request.contents) << request.name << request.extension;
    } else {
      EXPECT_EQ(file, nullptr) << request.name << request.extension;
    }
  }
  EXPECT_EQ(unpacked_, c.unpacked);
  // A stale copy was closed before the extractor replaced it.
  EXPECT_EQ(open_streams_during_unpack_, std::vector<int>(c.unpacked.size(), 0));
  EXPECT_FALSE(prompted());
}

// The catalogue of one diskette FONTS.ARC that lists the files given.
std::string fonts_catalogue(std::initializer_list<std::string_view> file_lines) {
  std::string text = dos_text({"#", "FONTS.ARC", "2"});
  for (std::string_view line : file_lines) text += dos_text({line});
  return text + dos_text({"END"});
}

// PRINTER.MFG listed with the stamp given, installed as "old" and packed
// as "new".
OpenCase stamp_case(const char* what, std::string_view stamp, bool fetched) {
  return {what,
          fonts_catalogue({"PRINTER.MFG " + std::string(stamp)}),
          {{"PRINTER.MFG", "old"}},
          {{"FONTS.ARC", {{"PRINTER.MFG", "new"}}}},
          {{"PRINTER", ".MFG", fetched ? "new" : "old"}},
          fetched ? std::vector<std::string>{"FONTS.ARC"} : std::vector<std::string>{}};
}

INSTANTIATE_TEST_SUITE_P(
    Files, SupportFileOpenTest,
    ::testing::Values(
        stamp_case("stamp equal", "8A99", false),
        stamp_case("stamp equal in small letters", "8a99", false),
        stamp_case("stamp one less", "8A98", true), stamp_case("stamp one more", "8A9A", true),
        stamp_case("stamp 0", "0", true), stamp_case("stamp FFFF", "FFFF", true),
        OpenCase{"unlisted files are opened as they are, or not at all",
                 fonts_catalogue({"HP.LST 1"}),
                 {{"PRINTER.MFG", "old"}},
                 {{"FONTS.ARC", {{"HP.LST", "new"}, {"PRINTER.MFG", "new"}}}},
                 {{"PRINTER", ".MFG", "old"}, {"EPSON", ".LST", std::nullopt}},
                 {}},
        OpenCase{"a missing listed file is fetched and taken without a stamp test",
                 fonts_catalogue({"HP.FFF 1"}),
                 {},
                 {{"FONTS.ARC", {{"HP.FFF", "fonts"}}}},  // unpacked with another stamp
                 {{"HP", ".FFF", "fonts"}},
                 {"FONTS.ARC"}},
        OpenCase{"a read-only file counts as missing",
                 fonts_catalogue({"HP.FFF 8A99"}),
                 {{"HP.FFF", "old", true}},
                 {{"FONTS.ARC", {{"HP.FFF", "new"}}}},
                 {{"HP", ".FFF", "new"}},
                 {"FONTS.ARC"}},
        OpenCase{"the key is compared with its case",
                 fonts_catalogue({"printer.mfg 1", "Hp.Lst 1"}),
                 {{"PRINTER.MFG", "old"}},  // its stamp differs from 1
                 {{"FONTS.ARC", {{"PRINTER.MFG", "new"}, {"HP.LST", "new"}}}},
                 {{"PRINTER", ".MFG", "old"}, {"HP", ".LST", std::nullopt}},
                 {}},
        OpenCase{
            "the first entry of a file listed twice decides",
            dos_text({"#", "A.ARC", "1", "HP.FFF 10", "#", "B.ARC", "2", "HP.FFF 8A99", "END"}),
            {{"HP.FFF", "old"}},
            {{"A.ARC", {{"HP.FFF", "from A"}}}, {"B.ARC", {{"HP.FFF", "from B"}}}},
            {{"HP", ".FFF", "from A"}},
            {"A.ARC"}}));

TEST_F(SupportFileTest, PathIsInTheDriverDirectoryInTheRunsFileMode) {
  catalogue("END\r\n");
  ASSERT_TRUE(world_.platform.change_directory("C:\\"));
  const std::pair<FileMode, std::string> modes[] = {{FileMode::kText, "x\r\n"},
                                                    {FileMode::kBinary, "x\n"}};
  for (const auto& [mode, written] : modes) {
    installed("PRINTER.MFG", "");
    world_.run->default_file_mode = mode;
    // The log is written in text mode, which stays its own.
    log_error(*world_.run, 0, "a line of the log");
    std::unique_ptr<Stream> file = open("PRINTER", ".MFG");
    ASSERT_NE(file, nullptr);
    // Opened for update: it takes a write, translated in text mode.
    EXPECT_TRUE(file->write("x\n"));
    EXPECT_EQ(world_.driver_file("PRINTER.MFG"), written);
  }
}

// Every way a current copy cannot be had gives null.
struct FailureCase {
  const char* what;
  bool installed;         // a stale copy is installed
  bool archive_in_drive;  // otherwise the user quits at the retry prompt
  int extractor_status;
  std::vector<Member> members;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class SupportFileFailureTest : public SupportFileTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SupportFileFailureTest, GivesNoFileAndLeavesNoStreamOpen) {
  const FailureCase& c = GetParam();
  catalogue("#\r\nFONTS.ARC\r\n2\r\nHP.FFF 1\r\nEND\r\n");
  if (c.installed) installed("HP.FFF", "old");
  archives_["FONTS.ARC"] = c.members;
  if (c.archive_in_drive) world_.platform.put_file("A:\\FONTS.ARC", "archive");
  extractor_status_ = c.extractor_status;
  EXPECT_EQ(open("HP", ".FFF"), nullptr) << c.what;
  // A stale copy whose replacement failed is left on the disk, not used.
  if (c.installed && c.members.empty()) {
    EXPECT_EQ(world_.driver_file("HP.FFF"), "old") << c.what;
  }
  EXPECT_EQ(world_.platform.open_streams(), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SupportFileFailureTest,
    ::testing::Values(
        FailureCase{"missing, user quits", false, false, 0, {}},
        FailureCase{"stale, user quits", true, false, 0, {}},
        FailureCase{"missing, extractor fails", false, true, 1, {{"HP.FFF", "new"}}},
        FailureCase{"stale, extractor fails", true, true, 1, {}},
        FailureCase{"stale, disk full", true, true, 7, {}},
        FailureCase{"missing, archive lacks it", false, true, 0, {{"OTHER.FFF", "x"}}},
        FailureCase{"missing, unpacked read-only", false, true, 0, {{"HP.FFF", "new", true}}},
        FailureCase{"stale, unpacked read-only", true, true, 0, {{"HP.FFF", "new", true}}}));

// A fetch that meets a failure the run cannot go on from hands it up as it
// is: no stream, the end of the run with its code, and no report of a fetch
// that merely failed.
TEST_F(SupportFileTest, FetchThatEndsTheRunIsHandedUp) {
  for (bool stale : {false, true}) {
    world_.reset();
    catalogue("#\r\nFONTS.ARC\r\n2\r\nHP.FFF 1\r\nEND\r\n");
    if (stale) installed("HP.FFF", "old");
    world_.platform.put_file("A:\\FONTS.ARC", "archive");
    world_.platform.child = [](FakePlatform&, const std::vector<ChildArgument>&) {
      return ChildOutcome{ChildOutcome::Kind::kNullDeviceFailed, 0};
    };
    SupportFile opened = open_support_file(world_.run->diskettes, "HP", ".FFF");
    EXPECT_EQ(opened.file, nullptr) << stale;
    EXPECT_TRUE(opened.status.ends_run()) << stale;
    EXPECT_EQ(opened.status.code(), kNullDeviceUnavailable) << stale;
    for (const std::string& line : world_.platform.reports) {
      EXPECT_EQ(line.find("fetch from"), std::string::npos) << line;
    }
    EXPECT_EQ(world_.platform.open_streams(), 0) << stale;
  }
}

}  // namespace
}  // namespace prtupg
