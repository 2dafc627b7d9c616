#include "run/run_upgrade.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/status_codes.h"
#include "run/run_state.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr char kCatalogue[] = "#\r\nDISK1.ARC\r\n1\r\nEND\r\n";

// A world whose user starts in C:\ with the catalogue on the diskette.
class RunUpgradeTest : public ::testing::Test {
 protected:
  RunUpgradeTest() {
    world.platform.change_directory("C:\\");
    world.platform.put_file("A:\\PRTUPG.001", kCatalogue);
  }
  std::string row(int r) const { return world.platform.screen_row(r); }
  TestWorld world;
};

TEST_F(RunUpgradeTest, TitleAndVersionStandOverTheFrame) {
  world.run_program({"PRTUPG"});
  EXPECT_EQ(world.platform.screen_text(20, 2, 32), " Quillan Driver Upgrade Program ");
  EXPECT_EQ(world.platform.screen_text(30, 17, 13), " Version 1.0 ");
  EXPECT_EQ(world.platform.cell(4, 2), 0xC9);
}

TEST_F(RunUpgradeTest, FewerThanTwoDesignatorsShowTheUsageAndExit255) {
  for (auto args : {std::vector<std::string>{"PRTUPG"}, std::vector<std::string>{"PRTUPG", "C:"}}) {
    TestWorld fresh;
    fresh.platform.change_directory("C:\\");
    EXPECT_EQ(fresh.run_program(args), kExitUsage);
    EXPECT_EQ(fresh.platform.screen_text(6, 9, 54),
              "Please specify hard disk and floppy drive designators.");
    EXPECT_EQ(fresh.platform.screen_text(6, 10, 31), "For example, enter PRTUPG C: A:");
    EXPECT_EQ(fresh.platform.screen_text(6, 11, 49),
              "to upgrade the drivers on C: from diskettes on A:");
    EXPECT_EQ(fresh.platform.cursor_column(), 4);
    EXPECT_EQ(fresh.platform.cursor_row(), 18);
    EXPECT_FALSE(fresh.platform.has_file("C:\\DRVERR.LST"));
    EXPECT_FALSE(fresh.platform.has_file("C:\\QUILLDIR\\DRVERR.LST"));
  }
}

// A run that cannot start its conversions: what the world lacks or holds,
// the message lines it shows from row 18 (column 6), the code on the frame
// and the log it leaves. Every such run exits with 2 in the start
// directory, the cursor on row 18.
struct StartFailure {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // put before the run
  std::vector<std::string> removed;                        // removed before the run
  StatusCode code;
  std::vector<std::string> message;
  std::string log_path;
  std::string log_lines;          // what the log holds
  bool whole_log;                 // and nothing else
  std::vector<std::string> kept;  // files there after the run
};

void PrintTo(const StartFailure& c, std::ostream* out) { *out << c.what; }

class RunUpgradeStartFailureTest : public RunUpgradeTest,
                                   public ::testing::WithParamInterface<StartFailure> {};

TEST_P(RunUpgradeStartFailureTest, ShowsWhyAndEndsWithItsCode) {
  const StartFailure& c = GetParam();
  for (const auto& [path, text] : c.files) world.platform.put_file(path, text);
  for (const std::string& path : c.removed) world.platform.remove_file(path);
  EXPECT_EQ(world.run_program(c.args), kExitFailed);
  for (size_t i = 0; i < c.message.size(); ++i) {
    const std::string& line = c.message[i];
    EXPECT_EQ(
        world.platform.screen_text(6, 18 + static_cast<int>(i), static_cast<int>(line.size())),
        line);
  }
  const std::string code = " (" + std::to_string(c.code) + ") ";
  EXPECT_EQ(world.platform.screen_text(6, 17, static_cast<int>(code.size())), code);
  EXPECT_EQ(world.platform.cursor_row(), 18);
  std::optional<std::string> log = world.platform.file(c.log_path);
  ASSERT_TRUE(log);
  if (c.whole_log) {
    EXPECT_EQ(*log, c.log_lines);
  } else {
    EXPECT_NE(log->find(c.log_lines), std::string::npos) << *log;
  }
  for (const std::string& path : c.kept) EXPECT_TRUE(world.platform.has_file(path)) << path;
  // The start directory is current again.
  EXPECT_EQ(world.platform.current_drive(), 2);
  EXPECT_EQ(world.platform.current_directory(2), "");
}

const std::vector<std::string> kDefaultArgs = {"PRTUPG", "C:", "A:"};

INSTANTIATE_TEST_SUITE_P(
    StartFailures, RunUpgradeStartFailureTest,
    ::testing::Values(
        StartFailure{"catalogue missing",
                     kDefaultArgs,
                     {},
                     {"A:\\PRTUPG.001"},
                     kCatalogueMissing,
                     {"The file PRTUPG.001 is missing.  Please copy it onto the ",
                      "diskette that contains PRTUPG.EXE and start over. "},
                     "C:\\DRVERR.LST",
                     "Terminated with  : -98\r\n"
                     "MYEXIT =  : -98\r\n"
                     "        starting free memory:  : 30000\r\n"
                     "minimum available during run:  : 30000\r\n"
                     "         free memory at exit:  : 30000\r\n",
                     true,
                     {}},
        // The driver directory had been entered: its driver became .OLD.
        StartFailure{"manufacturers file missing",
                     kDefaultArgs,
                     {{"C:\\QUILLDIR\\EPSON.DRV", "S-MFG: :x\r\n"}},
                     {},
                     kMfgFileUnavailable,
                     {"Unable to find printer manufacturers file (PRINTER.MFG)"},
                     "C:\\QUILLDIR\\DRVERR.LST",
                     "Terminated with  : -121\r\n_was_good returned : 1\r\nMYEXIT =  : -121\r\n",
                     false,
                     {"C:\\QUILLDIR\\EPSON.OLD"}},
        StartFailure{"no drivers",
                     kDefaultArgs,
                     {{"C:\\QUILLDIR\\PRINTER.MFG", "S-MFG: :\"Epson\"\r\n"}},
                     {},
                     kNoDrivers,
                     {"Unable to find any drivers (*.DRV files) in QUILLDIR", " ",
                      "Upgrade program terminated."},
                     "C:\\QUILLDIR\\DRVERR.LST",
                     "Terminated with  : -104\r\n",
                     false,
                     {}},
        // No driver directory on D:: the drivers of the start directory are
        // not the word processor's, and nothing is renamed.
        StartFailure{"driver directory that cannot be entered",
                     {"PRTUPG", "D:", "A:"},
                     {{"C:\\STRAY.DRV", "not a driver of the word processor"}},
                     {},
                     kNoDrivers,
                     {},
                     "C:\\DRVERR.LST",
                     "Terminated with  : -104\r\n",
                     false,
                     {"C:\\STRAY.DRV"}}));

TEST_F(RunUpgradeTest, CatalogueIsTakenFromBesideTheProgramWhenItsPathIsKnown) {
  world.platform.own_path = "B:\\TOOLS\\PRTUPG";
  world.platform.add_directory("B:\\TOOLS");
  EXPECT_EQ(world.run_program(), kExitFailed);  // only A:PRTUPG.001 exists
  EXPECT_EQ(world.platform.screen_text(6, 17, 7), " (-98) ");
  world.platform.put_file("B:\\TOOLS\\PRTUPG.001", kCatalogue);
  world.run_program();
  EXPECT_NE(world.platform.screen_text(6, 17, 7), " (-98) ");
}

TEST_F(RunUpgradeTest, DriverDirectoryHeldByAnotherRunIsLeftAsItIs) {
  world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", "S-MFG: :\"Epson\"\r\n");
  world.platform.put_file("C:\\QUILLDIR\\EPSON.DRV", "S-MFG: :x\r\n");
  world.platform.put_file("C:\\QUILLDIR\\EPSON.$$$", "converted by the other run");
  world.platform.locked_elsewhere.insert("C:\\QUILLDIR");
  auto before = world.platform.list_files("C:\\QUILLDIR");
  EXPECT_EQ(world.run_program(), kExitFailed);
  EXPECT_EQ(world.platform.list_files("C:\\QUILLDIR"), before);
  EXPECT_FALSE(world.platform.has_file("C:\\DRVERR.LST"));
  EXPECT_EQ(world.platform.screen_text(6, 18, 59),
            "Another run of PRTUPG is upgrading the drivers in QUILLDIR.");
  EXPECT_EQ(world.platform.screen_text(6, 20, 27), "Upgrade program terminated.");
  EXPECT_EQ(world.platform.reports,
            std::vector<std::string>{"prtupg: another run is upgrading the drivers in "
                                     "C:\\QUILLDIR; nothing was changed"});
  EXPECT_EQ(world.platform.current_directory(2), "");
  // Once the other run is over, the next run takes the lock and goes ahead.
  world.platform.locked_elsewhere.clear();
  world.run_program();
  EXPECT_EQ(world.platform.locked, std::set<std::string>{"C:\\QUILLDIR"});
  EXPECT_TRUE(world.platform.has_file("C:\\QUILLDIR\\DRVERR.LST"));
}

TEST_F(RunUpgradeTest, DesignatorsUseTheirFirstCharacterOnly) {
  for (std::string designator : {"c", "C:", "cx"}) {
    TestWorld fresh;
    fresh.platform.change_directory("C:\\");
    fresh.platform.put_file("A:\\PRTUPG.001", kCatalogue);
    fresh.run_program({"PRTUPG", designator, "a", "ignored"});
    EXPECT_EQ(fresh.run->driver_dir_path, "C:\\QUILLDIR") << designator;
    EXPECT_EQ(fresh.run->diskette_root, "A:\\") << designator;
  }
}

TEST_F(RunUpgradeTest, UpdatingLineShowsEachDriver) {
  world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", "S-MFG: :\"Epson\"\r\n");
  // Drivers of a printer PRINTER.MFG lacks: each fails alone with -122.
  const char* driver =
      "S-MFG: :\"Nobody\"\r\nS-TBL: :t\r\n######\r\nS-TSN: :a\r\n#1####\r\nS-FS: :f\r\nEND\r\n";
  world.platform.put_file("C:\\QUILLDIR\\LONGNAME.DRV", driver);
  world.platform.put_file("C:\\QUILLDIR\\B.DRV", driver);
  world.run_program();
  // Directory order: B.DRV first, then LONGNAME.DRV; the row is later
  // overwritten by the evaluation, so check what was printed.
  const std::string& printed = world.platform.printed();
  EXPECT_NE(printed.find("Updating driver: B.DRV\n"), std::string::npos);
  EXPECT_NE(printed.find("Updating driver: LONGNAME.DRV      "), std::string::npos);
  // The last driver's code is the run's code.
  EXPECT_NE(world.driver_file("DRVERR.LST")
                .find("B.DRV : -122\r\nLONGNAME.DRV : -122\r\nTerminated with  : -122\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace prtupg
