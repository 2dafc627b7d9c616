// Whole runs in-process: the catalogue and the fetches as start-up meets
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace prtupg {
namespace {

// Lists one archive with label 1, holding PRINTER.MFG with the hexadecimal stamp 1234.
constexpr std::string_view kCatalogue = "#\r\nPRTUPG1.ARC\r\n1\r\nPRINTER.MFG 1234\r\nEND\r\n";

class DisketteRunTest : public ::testing::Test {
 protected:
  DisketteRunTest() {
    world_.platform.put_file("A:\\PRTUPG.001", kCatalogue);
    world_.platform.put_file("C:\\QUILLDIR\\STANDARD.DRV", "driver");
    world_.platform.child = [](FakePlatform& platform, const std::vector<ChildArgument>&) {
      // The stamp is the sum of the two words, 0x1000 + 0x0234 = 0x1234, which equals the
      // catalogue's. A later open in the same run therefore finds the unpacked copy current and
      // does not fetch it again.
      platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", "manufacturers", {0x1000, 0x0234});
      return ChildOutcome{ChildOutcome::Kind::kExited, 0};
    };
  }

  std::string log() { return world_.driver_file("DRVERR.LST"); }
  const std::string& printed() { return world_.platform.printed(); }

  TestWorld world_;
};

TEST_F(DisketteRunTest, MissingManufacturersFileIsFetched) {
  world_.platform.put_file("A:\\PRTUPG1.ARC", "archive");
  world_.run_program();
  ASSERT_EQ(world_.platform.child_runs.size(), 1u);
  EXPECT_EQ(world_.platform.child_runs[0][2].text, "A:PRTUPG1.ARC");
  EXPECT_EQ(world_.driver_file("PRINTER.MFG"), "manufacturers");
  EXPECT_EQ(log().find("-121"), std::string::npos);
  EXPECT_EQ(printed().find("Insert Diskette"), std::string::npos);
}

TEST_F(DisketteRunTest, StaleManufacturersFileIsReplacedBeforeUse) {
  world_.platform.put_file("A:\\PRTUPG1.ARC", "archive");
  // 0x1000 + 0x0235 = 0x1235, one more than the catalogue's stamp. Any difference makes a copy
  // stale, even a higher sum.
  world_.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", "stale", {0x1000, 0x0235});
  world_.run_program();
  EXPECT_EQ(world_.platform.child_runs.size(), 1u);
  EXPECT_EQ(world_.driver_file("PRINTER.MFG"), "manufacturers");
  EXPECT_EQ(log().find("-121"), std::string::npos);
}

TEST_F(DisketteRunTest, MissingArchiveRetriedThenAbandonedEndsWith121) {
  // The first space answers the insert prompt and r asks for the diskette again; the second space
  // answers that prompt and x gives up.
  world_.platform.type(" r x");
  EXPECT_EQ(world_.run_program(), kExitFailed);
  std::string retry = "File not found, press R to retry, X to quit: ";
  size_t first_insert = printed().find("Insert Diskette 1 in drive A: and press any key");
  size_t retried = printed().find(retry + "R\n");
  // Starting from the previous match proves the order of the prompts. If that match failed, its
  // npos makes this search fail too.
  size_t second_insert = printed().find("Insert Diskette 1 in drive A:", retried);
  size_t quit = printed().find(retry + "X\n", second_insert);
  EXPECT_NE(first_insert, std::string::npos);
  EXPECT_NE(retried, std::string::npos);
  EXPECT_NE(second_insert, std::string::npos);
  EXPECT_NE(quit, std::string::npos);
  EXPECT_LT(first_insert, retried);
  EXPECT_TRUE(world_.platform.child_runs.empty());
  EXPECT_NE(printed().find("Unable to find printer manufacturers file (PRINTER.MFG)"),
            std::string::npos);
  // The user's quit reaches the log as the missing manufacturers file, -121, and not as the
  // fetch's own -1.
  EXPECT_NE(log().find("MYEXIT =  : -121"), std::string::npos);
}

TEST_F(DisketteRunTest, CatalogueWithoutEndLineEndsWith112) {
  // The same catalogue without its END line. The run stops with -112 before any extractor starts,
  // so a list that breaks off is refused as a whole, even though its one entry is complete.
  world_.platform.put_file("A:\\PRTUPG.001", "#\r\nPRTUPG1.ARC\r\n1\r\nPRINTER.MFG 1234\r\n");
  EXPECT_EQ(world_.run_program(), kExitFailed);
  EXPECT_TRUE(world_.platform.child_runs.empty());
  EXPECT_NE(world_.platform.file("C:\\QUILLDIR\\DRVERR.LST").value_or("").find("-112"),
            std::string::npos);
}

}  // namespace
}  // namespace prtupg
