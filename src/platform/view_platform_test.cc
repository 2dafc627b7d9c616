#include "platform/view_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "support/fake_platform.h"

namespace prtupg {
namespace {

constexpr DosDateTime kOldTime{12 * 2048, 11 * 512 + 6 * 32 + 1};

// Every file of the fake's drives with what the view must not change.
using Snapshot = std::map<std::string, std::tuple<std::string, uint16_t, uint16_t, bool>>;
Snapshot snapshot(FakePlatform& platform) {
  Snapshot result;
  for (const auto& [key, file] : platform.files()) {
    result[key] = {file->data, file->date_time.time, file->date_time.date, file->read_only};
  }
  return result;
}

std::string read_all(Stream& stream) {
  std::string data, line;
  while (stream.read_line(&line, 1000)) data += line;
  return data;
}

std::string read_file(Platform& platform, std::string_view path) {
  std::unique_ptr<Stream> stream = platform.open_file(path, OpenMode::kRead, FileMode::kBinary);
  return stream ? read_all(*stream) : "<none>";
}

class ViewPlatformTest : public ::testing::Test {
 protected:
  ViewPlatformTest() {
    fake.add_drive('A');
    fake.add_directory("C:\\QUILLDIR\\SUB");
    fake.put_file("C:\\QUILLDIR\\ALPHA.DRV", "alpha\r\n", kOldTime);
    fake.put_file("C:\\QUILLDIR\\BETA.DRV", "beta\r\n", kOldTime);
    fake.put_file("C:\\QUILLDIR\\PRINTER.MFG", "mfg line 1\r\nmfg line 2\r\n", kOldTime);
    fake.put_file("C:\\QUILLDIR\\LOCKED.DRV", "locked\r\n", kOldTime);
    fake.file_entry("C:\\QUILLDIR\\LOCKED.DRV")->read_only = true;
    fake.put_file("A:\\DISK1.ARC", "archive");
    fake.select_drive(2);
    fake.change_directory("C:\\QUILLDIR");
    before = snapshot(fake);
  }

  FakePlatform fake;
  ViewPlatform view{fake};
  Snapshot before;
};

TEST_F(ViewPlatformTest, ChangesLandInTheViewAndTheDrivesStayAsTheyWere) {
  // A new file, an emptied one, a replacement, renames and a removal.
  std::unique_ptr<Stream> log = view.open_file("DRVERR.LST", OpenMode::kWrite, FileMode::kText);
  ASSERT_TRUE(log);
  EXPECT_TRUE(log->write("ALPHA.DRV : -122\n"));
  std::unique_ptr<Stream> emptied = view.open_file("BETA.DRV", OpenMode::kWrite, FileMode::kBinary);
  ASSERT_TRUE(emptied);
  EXPECT_TRUE(emptied->write("new beta"));
  std::unique_ptr<ReplacementFile> converted = view.create_replacement("ALPHA.$$$", "ALPHA.DRV");
  ASSERT_TRUE(converted);
  EXPECT_TRUE(converted->write("converted alpha\r\n"));
  EXPECT_TRUE(converted->commit());
  EXPECT_TRUE(view.remove_file("ALPHA.DRV"));
  EXPECT_TRUE(view.rename_file("BETA.DRV", "beta.old"));
  EXPECT_TRUE(view.replace_file("ALPHA.$$$", "C:\\QUILLDIR\\ALPHA.DRV"));

  EXPECT_EQ(snapshot(fake), before);

  EXPECT_EQ(read_file(view, "DRVERR.LST"), "ALPHA.DRV : -122\r\n");
  EXPECT_EQ(read_file(view, "ALPHA.DRV"), "converted alpha\r\n");
  EXPECT_EQ(read_file(view, "BETA.OLD"), "new beta");
  EXPECT_EQ(read_file(view, "BETA.DRV"), "<none>");
  EXPECT_EQ(read_file(view, "ALPHA.$$$"), "<none>");
  EXPECT_EQ(view.find_files("*.*"), (std::vector<std::string>{"ALPHA.DRV", "BETA.OLD", "DRVERR.LST",
                                                              "LOCKED.DRV", "PRINTER.MFG"}));
  EXPECT_EQ(view.find_files("C:\\QUILLDIR\\*.DRV"),
            (std::vector<std::string>{"ALPHA.DRV", "LOCKED.DRV"}));
  EXPECT_EQ(view.contents("C:\\QUILLDIR\\BETA.OLD"), "new beta");
  EXPECT_EQ(view.contents("BETA.DRV"), std::nullopt);
  EXPECT_EQ(view.contents("PRINTER.MFG"), "mfg line 1\r\nmfg line 2\r\n");
}

TEST_F(ViewPlatformTest, FailsWhereTheDrivesWould) {
  struct Case {
    const char* what;
    std::function<bool(ViewPlatform&)> attempt;
  };
  const Case cases[] = {
      {"rename onto an existing name",
       [](ViewPlatform& v) { return v.rename_file("ALPHA.DRV", "beta.drv"); }},
      {"rename of a missing file", [](ViewPlatform& v) { return v.rename_file("NONE.DRV", "X"); }},
      {"rename into a missing folder",
       [](ViewPlatform& v) { return v.rename_file("ALPHA.DRV", "C:\\NOWHERE\\ALPHA.DRV"); }},
      {"replace of a missing file",
       [](ViewPlatform& v) { return v.replace_file("NONE", "ALPHA.DRV"); }},
      {"replace over a folder", [](ViewPlatform& v) { return v.replace_file("ALPHA.DRV", "SUB"); }},
      {"removal of a missing file", [](ViewPlatform& v) { return v.remove_file("NONE.DRV"); }},
      {"update of a read-only file",
       [](ViewPlatform& v) {
         return v.open_file("LOCKED.DRV", OpenMode::kReadUpdate, FileMode::kBinary) != nullptr;
       }},
      {"emptying a read-only file",
       [](ViewPlatform& v) {
         return v.open_file("LOCKED.DRV", OpenMode::kWrite, FileMode::kBinary) != nullptr;
       }},
      {"a new file in a missing folder",
       [](ViewPlatform& v) {
         return v.open_file("C:\\NOWHERE\\X.LST", OpenMode::kWrite, FileMode::kText) != nullptr;
       }},
      {"a new file where a folder stands",
       [](ViewPlatform& v) {
         return v.open_file("SUB", OpenMode::kWrite, FileMode::kText) != nullptr;
       }},
      {"a replacement in a missing folder",
       [](ViewPlatform& v) { return v.create_replacement("C:\\NOWHERE\\X.$$$") != nullptr; }},
      {"reading a file the view removed",
       [](ViewPlatform& v) {
         v.remove_file("BETA.DRV");
         return v.open_file("BETA.DRV", OpenMode::kRead, FileMode::kBinary) != nullptr;
       }},
  };
  for (const Case& c : cases) {
    ViewPlatform fresh(fake);
    EXPECT_FALSE(c.attempt(fresh)) << c.what;
  }
  EXPECT_EQ(snapshot(fake), before);
  EXPECT_EQ(fake.current_directory(2), "QUILLDIR");
}

TEST_F(ViewPlatformTest, OpensNoFileOfTheDrivesForWriting) {
  std::unique_ptr<Stream> mfg =
      view.open_file("PRINTER.MFG", OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_TRUE(mfg);
  std::string line;
  EXPECT_TRUE(mfg->read_line(&line, 100));
  EXPECT_TRUE(mfg->write("changed\r\n"));
  EXPECT_TRUE(view.open_file("BETA.DRV", OpenMode::kWrite, FileMode::kBinary));
  EXPECT_TRUE(view.open_file("DRVERR.LST", OpenMode::kWrite, FileMode::kText));
  std::unique_ptr<ReplacementFile> converted = view.create_replacement("ALPHA.$$$", "ALPHA.DRV");
  ASSERT_TRUE(converted);
  EXPECT_TRUE(converted->commit());
  EXPECT_TRUE(view.rename_file("ALPHA.DRV", "ALPHA.OLD"));
  EXPECT_FALSE(view.open_file("LOCKED.DRV", OpenMode::kReadUpdate, FileMode::kBinary));
  EXPECT_TRUE(view.file_at("LOCKED.DRV"));
  EXPECT_FALSE(fake.opened_files().empty());
  EXPECT_EQ(fake.opened_for_writing, std::vector<std::string>{});
}

// A read-only medium: every write the drive refuses, the view refuses too,
// while reading goes on.
TEST_F(ViewPlatformTest, FailsEveryWriteInAReadOnlyFolderAsTheDriveDoes) {
  fake.read_only_folders.insert("C:\\QUILLDIR");
  struct Case {
    const char* what;
    std::function<bool(Platform&)> attempt;
  };
  const Case cases[] = {
      {"update",
       [](Platform& p) {
         return p.open_file("PRINTER.MFG", OpenMode::kReadUpdate, FileMode::kBinary) != nullptr;
       }},
      {"a new file",
       [](Platform& p) {
         return p.open_file("DRVERR.LST", OpenMode::kWrite, FileMode::kText) != nullptr;
       }},
      {"emptying a file",
       [](Platform& p) {
         return p.open_file("BETA.DRV", OpenMode::kWrite, FileMode::kBinary) != nullptr;
       }},
      {"a replacement",
       [](Platform& p) {
         std::unique_ptr<ReplacementFile> file = p.create_replacement("ALPHA.$$$", "ALPHA.DRV");
         return file && file->commit();
       }},
      {"a rename", [](Platform& p) { return p.rename_file("ALPHA.DRV", "ALPHA.OLD"); }},
      {"a rename out of the folder",
       [](Platform& p) { return p.rename_file("ALPHA.DRV", "C:\\ALPHA.DRV"); }},
      {"a replacing rename", [](Platform& p) { return p.replace_file("ALPHA.DRV", "BETA.DRV"); }},
      {"a removal", [](Platform& p) { return p.remove_file("BETA.DRV"); }},
      {"the probe of a file", [](Platform& p) { return p.file_writable("PRINTER.MFG"); }},
      {"the probe of the folder", [](Platform& p) { return p.folder_writable(""); }},
  };
  for (const Case& c : cases) {
    ViewPlatform fresh(fake);
    EXPECT_FALSE(c.attempt(fake)) << c.what << " on the drive";
    EXPECT_FALSE(c.attempt(fresh)) << c.what << " in the view";
  }
  EXPECT_EQ(snapshot(fake), before);
  EXPECT_EQ(read_file(view, "PRINTER.MFG"), "mfg line 1\r\nmfg line 2\r\n");
  EXPECT_TRUE(view.folder_writable("C:\\QUILLDIR\\SUB"));
  EXPECT_TRUE(view.open_file("C:\\QUILLDIR\\SUB\\X.LST", OpenMode::kWrite, FileMode::kText));
}

// The extractor cannot write into a read-only directory: what it unpacked
// in the private folder is not taken in, and it fails there; one that
// unpacked nothing ends as it did.
TEST_F(ViewPlatformTest, TheExtractorFailsWhereItsDirectoryCannotBeWritten) {
  fake.read_only_folders.insert("C:\\QUILLDIR");
  const std::vector<ChildArgument> argv = {{"pkxarc.exe"}, {"-r"}, {"A:DISK1.ARC", true}, {"*.*"}};
  fake.child = [](FakePlatform& p, const std::vector<ChildArgument>&) {
    p.put_file("PRINTER.MFG", "fetched mfg\r\n", kOldTime);
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  ChildOutcome outcome = view.run_silenced("pkxarc", argv);
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(view.contents("PRINTER.MFG"), "mfg line 1\r\nmfg line 2\r\n");
  ASSERT_EQ(view.extractions().size(), 1u);
  EXPECT_TRUE(view.extractions()[0].folder_read_only);
  EXPECT_TRUE(view.extractions()[0].unpacked.empty());

  fake.child = [](FakePlatform&, const std::vector<ChildArgument>&) {
    return ChildOutcome{ChildOutcome::Kind::kExited, 2};
  };
  EXPECT_EQ(view.run_silenced("pkxarc", argv).status, 2);
  EXPECT_EQ(snapshot(fake), before);
}

// A file taken up is followed through renames, and lost once an unpacked
// file takes its name.
TEST_F(ViewPlatformTest, FollowsAFileThroughRenamesUntilAnUnpackedFileReplacesIt) {
  std::shared_ptr<const ViewFile> alpha = view.file_at("ALPHA.DRV");
  std::shared_ptr<const ViewFile> beta = view.file_at("BETA.DRV");
  ASSERT_TRUE(alpha && beta);
  EXPECT_EQ(alpha->data, "alpha\r\n");
  EXPECT_EQ(view.file_at("NONE.DRV"), nullptr);
  EXPECT_EQ(view.paths()[alpha.get()], "C:\\QUILLDIR\\ALPHA.DRV");
  EXPECT_TRUE(view.rename_file("ALPHA.DRV", "ALPHA.OLD"));
  EXPECT_EQ(view.paths()[alpha.get()], "C:\\QUILLDIR\\ALPHA.OLD");

  fake.child = [](FakePlatform& p, const std::vector<ChildArgument>&) {
    p.put_file("BETA.DRV", "archive's beta\r\n", kOldTime);
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  view.run_silenced("pkxarc", {{"pkxarc.exe"}, {"-r"}, {"A:DISK1.ARC", true}, {"*.*"}});
  EXPECT_EQ(view.paths().count(beta.get()), 0u);
  std::shared_ptr<const ViewFile> unpacked = view.file_at("BETA.DRV");
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(unpacked->unpacked);
  EXPECT_FALSE(alpha->unpacked);
  EXPECT_EQ(snapshot(fake), before);
}

TEST_F(ViewPlatformTest, AnUpdateStreamReadsTheDriveUntilItsFirstWrite) {
  std::unique_ptr<Stream> mfg =
      view.open_file("PRINTER.MFG", OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_TRUE(mfg);
  std::string line;
  ASSERT_TRUE(mfg->read_line(&line, 100));
  EXPECT_EQ(line, "mfg line 1\r\n");
  EXPECT_EQ(mfg->date_time().date, kOldTime.date);
  EXPECT_TRUE(view.changes().empty());  // reading alone makes no copy

  EXPECT_TRUE(mfg->write("MFG LINE 2\r\n"));
  EXPECT_EQ(snapshot(fake), before);
  EXPECT_EQ(view.contents("PRINTER.MFG"), "mfg line 1\r\nMFG LINE 2\r\n");
  ASSERT_TRUE(mfg->rewind());
  EXPECT_EQ(read_all(*mfg), "mfg line 1\r\nMFG LINE 2\r\n");
}

TEST_F(ViewPlatformTest, AReplacementTakesTheReadOnlyFlagOfItsModel) {
  std::unique_ptr<ReplacementFile> copy = view.create_replacement("LOCKED.$$$", "LOCKED.DRV");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->write("x"));
  ASSERT_TRUE(copy->commit());
  EXPECT_FALSE(view.open_file("LOCKED.$$$", OpenMode::kReadUpdate, FileMode::kBinary));
  EXPECT_TRUE(view.open_file("LOCKED.$$$", OpenMode::kRead, FileMode::kBinary));
}

TEST_F(ViewPlatformTest, TheExtractorUnpacksIntoAPrivateFolderThatTheViewTakesIn) {
  fake.child = [](FakePlatform& p, const std::vector<ChildArgument>& argv) {
    // The archive is a private copy, not the file on the diskette drive.
    EXPECT_EQ(argv[2].text, "COPY-1");
    EXPECT_FALSE(argv[2].is_dos_path);
    // The working directory is the private folder, not the driver directory.
    EXPECT_NE(p.current_directory(p.current_drive()), "QUILLDIR");
    p.put_file("PRINTER.MFG", "fetched mfg\r\n", kOldTime);
    p.put_file("HPSOFT.LST", "list\r\n", kOldTime);
    return ChildOutcome{ChildOutcome::Kind::kExited, 1};
  };
  ChildOutcome outcome =
      view.run_silenced("pkxarc", {{"pkxarc.exe"}, {"-r"}, {"A:DISK1.ARC", true}, {"*.*"}});
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 1);

  EXPECT_EQ(snapshot(fake), before);  // the private folder is gone, too
  EXPECT_EQ(fake.private_folders_alive, 0);
  EXPECT_EQ(fake.current_directory(2), "QUILLDIR");
  EXPECT_EQ(view.contents("PRINTER.MFG"), "fetched mfg\r\n");
  std::unique_ptr<Stream> list =
      view.open_file("HPSOFT.LST", OpenMode::kReadUpdate, FileMode::kBinary);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->date_time().time, kOldTime.time);
  ASSERT_EQ(view.extractions().size(), 1u);
  EXPECT_EQ(view.extractions()[0].unpacked,
            (std::vector<std::string>{"HPSOFT.LST", "PRINTER.MFG"}));

  fake.private_folders_available = false;
  EXPECT_EQ(view.run_silenced("pkxarc", {{"pkxarc.exe"}}).kind, ChildOutcome::Kind::kNotStarted);
  EXPECT_EQ(fake.child_runs.size(), 1u);
}

TEST_F(ViewPlatformTest, NothingIsDrawnNoKeyIsReadAndTheExitGoesThroughTheHook) {
  fake.type("Y");
  view.console_set_cursor(6, 8);
  view.console_print("Updating driver: ALPHA.DRV");
  view.console_blank(0, 0, 24, 79);
  EXPECT_EQ(fake.printed(), "");
  EXPECT_FALSE(view.key_waiting());
  EXPECT_EQ(view.read_key(true), std::nullopt);
  EXPECT_EQ(fake.script.size(), 1u);
  view.report("prtupg: a cause");
  EXPECT_EQ(view.reports(), std::vector<std::string>{"prtupg: a cause"});
  EXPECT_TRUE(fake.reports.empty());

  int seen = -1;
  view.on_exit = [&seen](int status) {
    seen = status;
    return 0;
  };
  try {
    view.exit_process(2);
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace prtupg
