// prtupg --check in-process on small worlds: what it says the run would
// log for a driver is what the run then logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr std::string_view kDriver =
    "S-MFG: :\"Epson\"\r\nS-MOD: :\"FX-80\"\r\nS-TBL: :\"OLD\"\r\nS-FF: :\"EPSFONT\"\r\n"
    "######\r\nS-TSN: :\"ASCII\"\r\nV-TSI: :1\r\n"
    "#1####\r\nS-TF: :\"Courier\"\r\nS-FS: :\"Courier 10\"\r\nS-SRCN: :\"Soft\"\r\nV-HT: :12\r\n"
    "END\r\n";
constexpr std::string_view kFonts =
    "S-TF: :\"Courier\"\r\nS-FS: :\"Courier 12\"\r\nV-HT: :12\r\nEND\r\n";

std::string manufacturers(std::string_view lists) {
  return "S-MFG: :\"Epson\"\r\n-----\r\nS-MOD: :\"FX-80\"\r\nS-TBL: :\"NEW\"\r\n" +
         std::string(lists) + "S-FF: :\"EPSFONT\"\r\nEND\r\n";
}

struct CheckCase {
  const char* label;
  std::string mfg;
  std::vector<std::pair<std::string, std::string>> files;  // more files of C:\QUILLDIR
  const char* code;  // what the check names and the run logs for STANDARD.DRV; null: nothing
};

TEST(CheckCommandTest, NamesTheCodesTheRunLogs) {
  const std::string soft_list = "S-NAM: :\"Soft\"\r\nS-FF: :\"SOFT\"\r\nEND\r\n";
  const std::vector<CheckCase> cases = {
      // No list named: every font takes the default font file's candidates.
      {"source name, no list", manufacturers(""), {}, nullptr},
      {"source name, SLST only",
       manufacturers("S-SLST: :\"SOFT\"\r\n"),
       {{"SOFT.LST", soft_list}},
       "-114"},
      {"source not in the list",
       manufacturers("S-CLST: :\"SOFT\"\r\n"),
       {{"SOFT.LST", "S-NAM: :\"Hard\"\r\nS-FF: :\"SOFT\"\r\nEND\r\n"}},
       "-116"},
      {"named font file missing",
       manufacturers("S-CLST: :\"SOFT\"\r\n"),
       {{"SOFT.LST", soft_list}},
       "-107"},
      // A font file that opens but holds a section without a known keyword.
      {"named font file unloadable",
       manufacturers("S-CLST: :\"SOFT\"\r\n"),
       {{"SOFT.LST", soft_list}, {"SOFT.FFF", "S-FS: :\"A\"\r\n-\r\nX-NO: :1\r\nEND\r\n"}},
       "-124"},
      {"named font file good",
       manufacturers("S-CLST: :\"SOFT\"\r\n"),
       {{"SOFT.LST", soft_list}, {"SOFT.FFF", std::string(kFonts)}},
       nullptr},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto make_world = [&c](TestWorld& world) {
      world.platform.put_file("A:\\PRTUPG.001", "#\r\nDISK1.ARC\r\n1\r\nEND\r\n");
      world.platform.put_file("C:\\QUILLDIR\\STANDARD.DRV", kDriver);
      world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", c.mfg);
      world.platform.put_file("C:\\QUILLDIR\\EPSFONT.FFF", kFonts);
      for (const auto& [name, data] : c.files)
        world.platform.put_file("C:\\QUILLDIR\\" + name, data);
    };

    TestWorld checked;
    make_world(checked);
    Command command;
    command.kind = CommandKind::kCheck;
    command.drive = 'C';
    command.diskette = 'A';
    command.strict = true;  // a driver the run will not convert fails the check
    const int status = run_check(checked.platform, command);
    const std::string& output = checked.platform.plain_output;

    TestWorld run;
    make_world(run);
    run.run_program();
    const std::string log = run.driver_file("DRVERR.LST");
    if (c.code == nullptr) {
      EXPECT_EQ(status, 0) << output;
      EXPECT_EQ(log.find("STANDARD.DRV : "), std::string::npos) << log;
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_NE(output.find(c.code), std::string::npos) << output;
      EXPECT_NE(log.find(std::string("STANDARD.DRV : ") + c.code), std::string::npos) << log;
    }
  }
}

}  // namespace
}  // namespace prtupg
