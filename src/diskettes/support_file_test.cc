#include "diskettes/support_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "diskettes/catalogue.h"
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
    stream->rewind();
    while (stream->read_line(&line, 255)) all += line;
    return all;
  }

  std::unique_ptr<Stream> open(std::string_view name, std::string_view extension) {
    return open_support_file(world_.run->diskettes, name, extension);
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

struct StampCase {
  const char* catalogue_stamp;
  bool fetched;
};

class SupportFileStampTest : public SupportFileTest,
                             public ::testing::WithParamInterface<StampCase> {};

TEST_P(SupportFileStampTest, FetchesWhenTheStampDiffersEitherWay) {
  catalogue(std::string("#\r\nFONTS.ARC\r\n2\r\nPRINTER.MFG ") + GetParam().catalogue_stamp +
            "\r\nEND\r\n");
  installed("PRINTER.MFG", "old");
  diskette("FONTS.ARC", {{"PRINTER.MFG", "new"}});
  std::unique_ptr<Stream> file = open("PRINTER", ".MFG");
  ASSERT_NE(file, nullptr);
  if (GetParam().fetched) {
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(unpacked_, std::vector<std::string>{"FONTS.ARC"});
    // The stale copy was closed before the extractor replaced it.
    EXPECT_EQ(open_streams_during_unpack_, std::vector<int>{0});
  } else {
    EXPECT_EQ(contents(file), "old");
    EXPECT_TRUE(unpacked_.empty());
    EXPECT_FALSE(prompted());
  }
}

INSTANTIATE_TEST_SUITE_P(Stamps, SupportFileStampTest,
                         ::testing::Values(StampCase{"8A99", false}, StampCase{"8a99", false},
                                           StampCase{"8A98", true}, StampCase{"8A9A", true},
                                           StampCase{"0", true}, StampCase{"FFFF", true}));

TEST_F(SupportFileTest, UnlistedFilesAreOpenedAsTheyAre) {
  catalogue("#\r\nFONTS.ARC\r\n2\r\nHP.LST 1\r\nEND\r\n");
  diskette("FONTS.ARC", {{"HP.LST", "new"}, {"PRINTER.MFG", "new"}});
  installed("PRINTER.MFG", "old");
  std::unique_ptr<Stream> file = open("PRINTER", ".MFG");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contents(file), "old");
  EXPECT_EQ(open("EPSON", ".LST"), nullptr);
  EXPECT_TRUE(unpacked_.empty());
  EXPECT_FALSE(prompted());
}

TEST_F(SupportFileTest, MissingListedFileIsFetchedAndTakenWithoutStampTest) {
  catalogue("#\r\nFONTS.ARC\r\n2\r\nHP.FFF 1\r\nEND\r\n");
  diskette("FONTS.ARC", {{"HP.FFF", "fonts"}});  // unpacked with another stamp
  std::unique_ptr<Stream> file = open("HP", ".FFF");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contents(file), "fonts");
  EXPECT_EQ(unpacked_.size(), 1u);
}

TEST_F(SupportFileTest, ReadOnlyFileCountsAsMissing) {
  catalogue("#\r\nFONTS.ARC\r\n2\r\nHP.FFF 8A99\r\nEND\r\n");
  installed("HP.FFF", "old");
  world_.platform.file_entry("C:\\QUILLDIR\\HP.FFF")->read_only = true;
  diskette("FONTS.ARC", {{"HP.FFF", "new"}});
  std::unique_ptr<Stream> file = open("HP", ".FFF");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contents(file), "new");
  EXPECT_EQ(unpacked_.size(), 1u);
}

TEST_F(SupportFileTest, KeyIsComparedWithItsCase) {
  catalogue("#\r\nFONTS.ARC\r\n2\r\nprinter.mfg 1\r\nHp.Lst 1\r\nEND\r\n");
  diskette("FONTS.ARC", {{"PRINTER.MFG", "new"}, {"HP.LST", "new"}});
  installed("PRINTER.MFG", "old");  // its stamp differs from 1
  std::unique_ptr<Stream> file = open("PRINTER", ".MFG");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contents(file), "old");
  EXPECT_EQ(open("HP", ".LST"), nullptr);
  EXPECT_TRUE(unpacked_.empty());
}

TEST_F(SupportFileTest, FirstEntryOfAFileListedTwiceDecides) {
  catalogue("#\r\nA.ARC\r\n1\r\nHP.FFF 10\r\n#\r\nB.ARC\r\n2\r\nHP.FFF 8A99\r\nEND\r\n");
  installed("HP.FFF", "old");
  diskette("A.ARC", {{"HP.FFF", "from A"}});
  diskette("B.ARC", {{"HP.FFF", "from B"}});
  std::unique_ptr<Stream> file = open("HP", ".FFF");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(contents(file), "from A");
  EXPECT_EQ(unpacked_, std::vector<std::string>{"A.ARC"});
}

TEST_F(SupportFileTest, PathIsInTheDriverDirectoryInTheDefaultMode) {
  catalogue("END\r\n");
  installed("PRINTER.MFG", "");
  ASSERT_TRUE(world_.platform.change_directory("C:\\"));
  world_.run->default_file_mode = FileMode::kText;
  std::unique_ptr<Stream> file = open("PRINTER", ".MFG");
  ASSERT_NE(file, nullptr);
  // Opened for update: it takes a write, translated in text mode.
  EXPECT_TRUE(file->write("x\n"));
  EXPECT_EQ(world_.driver_file("PRINTER.MFG"), "x\r\n");
}

// Every way a current copy cannot be had gives null.
struct FailureCase {
  const char* what;
  bool installed;         // a stale copy is installed
  bool archive_in_drive;  // otherwise the user quits at the retry prompt
  int extractor_status;
  std::vector<Member> members;
};

class SupportFileFailureTest : public SupportFileTest,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SupportFileFailureTest, GivesNull) {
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
    Cases, SupportFileFailureTest,
    ::testing::Values(
        FailureCase{"missing, user quits", false, false, 0, {}},
        FailureCase{"stale, user quits", true, false, 0, {}},
        FailureCase{"missing, extractor fails", false, true, 1, {{"HP.FFF", "new"}}},
        FailureCase{"stale, extractor fails", true, true, 1, {}},
        FailureCase{"stale, disk full", true, true, 7, {}},
        FailureCase{"missing, archive lacks it", false, true, 0, {{"OTHER.FFF", "x"}}},
        FailureCase{"missing, unpacked read-only", false, true, 0, {{"HP.FFF", "new", true}}},
        FailureCase{"stale, unpacked read-only", true, true, 0, {{"HP.FFF", "new", true}}}));

}  // namespace
}  // namespace prtupg
