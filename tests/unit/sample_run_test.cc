// Whole in-process runs of the program on the bundled sample drives.
#include <gtest/gtest.h>

#include "support/sample_world.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

class SampleRunTest : public ::testing::Test {
 protected:
  SampleRunTest() { load_sample_world(world.platform); }
  std::string file(const std::string& name) { return world.driver_file(name); }
  TestWorld world;
};

TEST_F(SampleRunTest, ConvertsTheSampleDrives) {
  world.platform.type("n");
  EXPECT_EQ(world.run_program(), 0);
  for (const char* name : {"STANDARD.DRV", "LQ1500.DRV", "LASERJET.DRV", "PROPRINT.DRV",
                           "DIABLO.OLD", "HPSOFT.LST", "HPSOFTAC.FFF"}) {
    EXPECT_TRUE(world.platform.has_file(std::string("C:\\QUILLDIR\\") + name)) << name;
  }
  for (const char* name : {"DIABLO.DRV", "STANDARD.$$$", "STANDARD.OLD"}) {
    EXPECT_FALSE(world.platform.has_file(std::string("C:\\QUILLDIR\\") + name)) << name;
  }
  std::string log = file("DRVERR.LST");
  EXPECT_EQ(log.substr(0, log.find("        starting")),
            "DIABLO.DRV : -122\r\n_was_good returned : 1\r\nMYEXIT =  : 0\r\n");
  std::string standard = file("STANDARD.DRV");
  EXPECT_NE(standard.find("S-MFG: :\"Epson\"\r\n"), std::string::npos);
  EXPECT_NE(standard.find("S-TBL: :\"EPSFX\"\r\n"), std::string::npos);
  EXPECT_NE(standard.find("S-FS: :\"Courier 12 cpi\"\r\n"), std::string::npos);
  EXPECT_NE(standard.find("S-FS: :\"Roman PS\"\r\n"), std::string::npos);
  EXPECT_NE(file("PROPRINT.DRV").find("S-MOD: :\"292/293/294 IBM\"\r\n"), std::string::npos);
  std::string laserjet = file("LASERJET.DRV");
  EXPECT_NE(laserjet.find("S-SRCN: :\"Pluggable Cartridge No. 1318010\"\r\n"), std::string::npos);
  EXPECT_NE(laserjet.find("S-FS: :\"Line Printer 8.5 pt\"\r\n"), std::string::npos);
  EXPECT_EQ(world.platform.screen_text(6, 12, 26), "Driver upgrade completed. ");
}

}  // namespace
}  // namespace prtupg
