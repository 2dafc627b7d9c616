// The three memory figures that close DRVERR.LST, for small whole runs
// whose every block is counted by hand, with and without the indexes over
// the support files.
//
// Blocks, in bytes: a text its length plus the terminator, a DriverRecord or
// a FontEntry 50, a SymbolSetEntry 10, a FontGroup 6, an entry of the list of
// drivers not updated 16. The run starts with 480,000 bytes free (30000 in
// units of 16); an empty catalogue holds nothing. The low-water mark is the
// free memory before an allocation, so each comment names the allocation
// before which the most is held ("held before"). Figures are rounded down.
//
// Every world has the printer "E" model "M", and drivers of one font:
//   S-MFG "E" 4, S-MOD "M" 4, S-TBL "T" 4, symbol set 10, font 50,
//   S-TF "F" 4, S-FS "B" 4, [the font's other lines], group 6, its TF copy 4:
//   90 bytes and the other lines, the most held before the group's TF copy
//   (86 and the other lines above what was held before the read).
// DEF.FFF, the default font file, is one font S-FS "B" (50 + 4 = 54), which
// the driver font takes (same FS), copying its FS over its own (4 for 4).
// PRINTER.MFG reads the maker "E" (4) and the model's MOD "M" 4, FF "DEF" 6,
// and CLST "CL" 5 or SLST "SL" 5 where the world names them; the driver
// takes a copy of each but MOD, and the model strings are released.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/dos_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr const char* kDriverDir = "C:\\QUILLDIR\\";

// A quoted text of 200 characters.
std::string long_text(char filler) { return "\"" + std::string(198, filler) + "\""; }

std::string driver(const std::vector<std::string>& other_font_lines = {}) {
  std::string text = dos_text({"S-MFG: :\"E\"", "S-MOD: :\"M\"", "S-TBL: :\"T\"", "######",
                               "V-TSI: :1", "#1####", "S-TF: :\"F\"", "S-FS: :\"B\""});
  for (const std::string& line : other_font_lines) text += line + "\r\n";
  return text + "END\r\n";
}

std::string mfg(const std::vector<std::string>& model_lines) {
  std::string text = dos_text({"S-MFG: :\"E\"", "-", "S-MOD: :\"M\"", "S-FF: :\"DEF\""});
  for (const std::string& line : model_lines) text += line + "\r\n";
  return text + "END\r\n";
}

const std::string kDefaultFonts = dos_text({"S-FS: :\"B\"", "END"});
// A name list whose one section holds a NAM text of 200 characters.
const std::string kLongNameList = dos_text({"S-NAM: :" + long_text('N'), "S-FF: :\"NF\"", "END"});

struct Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // of the driver directory
  std::string log;                                         // the lines before the memory figures
  int start;
  int minimum;
  int exit;
};

std::vector<Case> cases() {
  std::vector<Case> table;

  // 1. Drivers that fail with -122 (a maker without models) each leave an
  // entry of the list of drivers not updated, held to the end.
  //   record 50; driver 90 held 140; maker "E" 4 held 144, not found.
  //   A later driver: its previous contents 90 go, it reads 90 again, the
  //   maker name is read anew: 144 again, the most held before it 140.
  //   The exchange: entry i is allocated with 144 + 16 (i - 1) held.
  const std::string no_models = dos_text({"S-MFG: :\"E\"", "END"});
  //   One driver: min 480000 - 144 = 479856 -> 29991,
  //   exit 480000 - 160 = 479840 -> 29990.
  table.push_back({"one driver not updated",
                   {{"PRINTER.MFG", no_models}, {"D00.DRV", driver()}},
                   dos_text({"D00.DRV : -122", "Terminated with  : -122", "_was_good returned : 1",
                             "MYEXIT =  : -122"}),
                   30000,
                   29991,
                   29990});
  //   Fifty drivers: min 480000 - (144 + 16 * 49) = 479072 -> 29942,
  //   exit 480000 - (144 + 16 * 50) = 479056 -> 29941: 49 units below one.
  Case fifty{"fifty drivers not updated", {{"PRINTER.MFG", no_models}}, "", 30000, 29942, 29941};
  for (int i = 0; i < 50; ++i) {
    std::string name = "D" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DRV";
    fifty.files.emplace_back(name, driver());
    fifty.log += name + " : -122\r\n";
  }
  fifty.log += dos_text({"Terminated with  : -122", "_was_good returned : 50", "MYEXIT =  : -122"});
  table.push_back(fifty);

  // 2. The lists are charged while they are held, and for every use: the
  // default font list through the name-list search, the section's texts
  // there, the font file the list names. Two drivers, each with a font
  // whose SRCN text has 200 characters (201).
  //   record 50; D1 (90 + 201) held 341; maker 4, MOD 4, FF 6, CLST 5: 360;
  //   copies CLST 5, FF 6: 371; model strings go: 356; DEF.FFF 54: 410;
  //   the search: NAM 201 held 410, FF "NF" 5 held 611, both go: 410;
  //   NF.FFF (S-FS "B") 54: 464; the FS copy 4 for 4; the lists go: 356.
  //   D2: D1's contents 302 go (54), D2's 291 (345), the maker name goes
  //   (341) and is read anew: every step as for D1.
  //   min 480000 - 611 = 479389 -> 29961, exit 480000 - 356 = 479644 -> 29977.
  const std::vector<std::string> long_source = {"S-SRCN: :" + long_text('S')};
  table.push_back({"lists held and charged at every use",
                   {{"PRINTER.MFG", mfg({"S-CLST: :\"CL\""})},
                    {"DEF.FFF", kDefaultFonts},
                    {"CL.LST", dos_text({"S-NAM: :" + long_text('S'), "S-FF: :\"NF\"", "END"})},
                    {"NF.FFF", dos_text({"S-FS: :\"B\"", "END"})},
                    {"D1.DRV", driver(long_source)},
                    {"D2.DRV", driver(long_source)}},
                   dos_text({"MYEXIT =  : 0"}),
                   30000,
                   29961,
                   29977});

  // 3. A font that needs the SLST list, which the driver does not name,
  // ends with -114 before any list is read: the CLST list's 200-character
  // NAM text is never allocated.
  //   record 50; driver (90 + SRCN "S" 4 + SRCF "Y" 4) held 148; maker 4,
  //   MOD 4, FF 6, CLST 5: 167; copies 11: 178; model strings go: 163;
  //   DEF.FFF: entry 50, its FS held 213, 217; -114, the list goes: 163;
  //   the exchange: 16 held 163, 179.
  //   min 480000 - 213 = 479787 -> 29986, exit 480000 - 179 = 479821 -> 29988.
  table.push_back({"-114 before any list is read",
                   {{"PRINTER.MFG", mfg({"S-CLST: :\"CL\""})},
                    {"DEF.FFF", kDefaultFonts},
                    {"CL.LST", kLongNameList},
                    {"X.DRV", driver({"S-SRCN: :\"S\"", "S-SRCF: :\"Y\""})}},
                   dos_text({"X.DRV : -114", "Terminated with  : -114", "_was_good returned : 1",
                             "MYEXIT =  : -114"}),
                   30000,
                   29986,
                   29988});

  // 4. The copies of the transfer are made while the candidate list is
  // held: a default font with a MAP text of 200 characters (201).
  //   record 50; driver 90: 140; maker 4, MOD 4, FF 6: 154; the FF copy 6:
  //   160; model strings go: 150; DEF.FFF: entry 50, FS 4, MAP 201 held
  //   204: 405; the FS copy: 4 goes (401), 4 held 401 (405); the MAP copy
  //   201 held 405: 606; the list 255 goes: 351.
  //   min 480000 - 405 = 479595 -> 29974, exit 480000 - 351 = 479649 -> 29978.
  table.push_back({"transfer copies beside the candidates",
                   {{"PRINTER.MFG", mfg({})},
                    {"DEF.FFF", dos_text({"S-FS: :\"B\"", "S-MAP: :" + long_text('M'), "END"})},
                    {"X.DRV", driver()}},
                   dos_text({"MYEXIT =  : 0"}),
                   30000,
                   29974,
                   29978});

  // 5. What the run holds when a failure ends it stays in the exit figure.
  //   record 50; driver 90: 140; maker 4, MOD 4, FF 6: 154, and CLST 5 and
  //   SLST 5 where the model names them; copies of all but MOD; the model
  //   strings go.
  //   A default font file whose second section has no keyword (-124): its
  //   first font 54 stays, the second entry goes; the run ends with -111.
  //     copy FF 6: 160; model strings go: 150; entry 50, FS 4: 204; entry
  //     50 held 204, gone again: 204; the exchange: 16 held 204, 220.
  //     min 480000 - 204 = 479796 -> 29987, exit 480000 - 220 = 479780 -> 29986.
  //     (The second entry, which nothing can reach, is released; kept, it
  //     would hold 50 bytes more: min 479746 -> 29984, exit 479730 -> 29983.)
  table.push_back(
      {"-124 in the default font file, -111",
       {{"PRINTER.MFG", mfg({})},
        {"DEF.FFF", dos_text({"S-FS: :\"B\"", "-", "END"})},
        {"X.DRV", driver()}},
       dos_text({"Terminated with  : -111", "_was_good returned : 1", "MYEXIT =  : -111"}),
       30000,
       29987,
       29986});
  //   A CLST list that cannot be had: the default font list stays (-109).
  //     CLST 5: 159; copies 11: 170; model strings go: 155; DEF.FFF 54, its
  //     FS held 205: 209; the exchange: 16 held 209, 225.
  //     min 480000 - 209 = 479791 -> 29986, exit 480000 - 225 = 479775 -> 29985.
  table.push_back(
      {"CLST list missing, -109",
       {{"PRINTER.MFG", mfg({"S-CLST: :\"CL\""})}, {"DEF.FFF", kDefaultFonts}, {"X.DRV", driver()}},
       dos_text({"Terminated with  : -109", "_was_good returned : 1", "MYEXIT =  : -109"}),
       30000,
       29986,
       29985});
  //   An SLST list that cannot be had, after the CLST list was opened and
  //   not read (-110).
  //     CLST 5, SLST 5: 164; copies 16: 180; model strings go: 160; DEF.FFF
  //     54, its FS held 210: 214; the exchange: 16 held 214, 230.
  //     min 480000 - 214 = 479786 -> 29986, exit 480000 - 230 = 479770 -> 29985.
  table.push_back(
      {"SLST list missing, -110",
       {{"PRINTER.MFG", mfg({"S-CLST: :\"CL\"", "S-SLST: :\"SL\""})},
        {"DEF.FFF", kDefaultFonts},
        {"CL.LST", kLongNameList},
        {"X.DRV", driver()}},
       dos_text({"Terminated with  : -110", "_was_good returned : 1", "MYEXIT =  : -110"}),
       30000,
       29986,
       29985});

  // The texts that nothing can reach any more are released: a maker name
  // once the next maker section is read, a slot's text once a second line of
  // its keyword is stored, and the texts of the list section that matched.
  //   record 50; driver (90 + SRCN "S" 4) held 144; maker "Z" 4: 148; its
  //   model's MOD 4: 152, goes: 148; "Z" goes: 144; "X" 4: 148; "E" 4 held
  //   148: 152; "X" goes: 148; MOD 4, FF 6, CLST 5: 163; copies 11: 174;
  //   model strings go: 159; DEF.FFF 54: 213; the search: NAM "S" 4, FF
  //   "NF" 5: 222, both go: 213; NF.FFF: entry 50 held 213, FS 4 held 263:
  //   267; the FS copy 4 for 4 held 263; the lists go: 159.
  //   min 480000 - 263 = 479737 -> 29983, exit 480000 - 159 = 479841 -> 29990.
  //   (Kept to the end, the "Z", "X", NAM and FF texts would hold 17 bytes
  //   more from where each is read: min 479720 -> 29982, exit 479824 -> 29989.)
  table.push_back(
      {"unreachable texts released",
       {{"PRINTER.MFG",
         dos_text({"S-MFG: :\"Z\"", "-", "S-MOD: :\"Q\"", "#", "S-MFG: :\"X\"", "S-MFG: :\"E\"",
                   "-", "S-MOD: :\"M\"", "S-FF: :\"DEF\"", "S-CLST: :\"CL\"", "END"})},
        {"DEF.FFF", kDefaultFonts},
        {"CL.LST", dos_text({"S-NAM: :\"S\"", "S-FF: :\"NF\"", "END"})},
        {"NF.FFF", dos_text({"S-FS: :\"B\"", "END"})},
        {"X.DRV", driver({"S-SRCN: :\"S\""})}},
       dos_text({"MYEXIT =  : 0"}),
       30000,
       29983,
       29990});
  return table;
}

std::string figures(int start, int minimum, int exit) {
  return dos_text({"        starting free memory:  : " + std::to_string(start),
                   "minimum available during run:  : " + std::to_string(minimum),
                   "         free memory at exit:  : " + std::to_string(exit)});
}

TEST(MemoryFiguresTest, EachWorldLogsTheFiguresCountedByHand) {
  for (const Case& c : cases()) {
    for (bool indexes : {true, false}) {
      std::string context = c.name + (indexes ? "" : ", without the indexes");
      TestWorld world;
      world.platform.put_file("A:\\PRTUPG.001", dos_text({"END"}));
      for (const auto& [name, text] : c.files) world.platform.put_file(kDriverDir + name, text);
      world.prepare_run = [indexes](prtupg::Run& run) { run.conversion.indexes.enabled = indexes; };
      world.run_program();
      EXPECT_EQ(world.driver_file("DRVERR.LST"), c.log + figures(c.start, c.minimum, c.exit))
          << context;
    }
  }
}

// A fetch that meets a failure the run cannot go on from (the null device
// for the extractor's output) ends the run holding what the pass held when
// it asked for the file: the same blocks as when the fetch merely fails
// and the name list cannot be had, so the same figures.
TEST(MemoryFiguresTest, AnEndMetInsideAFetchKeepsWhatThePassHeld) {
  auto log_of = [](ChildOutcome outcome, bool indexes) {
    TestWorld world;
    world.platform.put_file("A:\\PRTUPG.001",
                            dos_text({"#", "CL.ARC", "D1", "CL.LST 0000", "END"}));
    world.platform.put_file("A:\\CL.ARC", "archive");
    world.platform.child = [outcome](FakePlatform&, const std::vector<ChildArgument>&) {
      return outcome;
    };
    world.platform.put_file(kDriverDir + std::string("PRINTER.MFG"), mfg({"S-CLST: :\"CL\""}));
    world.platform.put_file(kDriverDir + std::string("DEF.FFF"), kDefaultFonts);
    world.platform.put_file(kDriverDir + std::string("X.DRV"), driver());
    world.prepare_run = [indexes](prtupg::Run& run) { run.conversion.indexes.enabled = indexes; };
    world.run_program();
    return world.driver_file("DRVERR.LST");
  };
  for (bool indexes : {true, false}) {
    std::string failed = log_of({ChildOutcome::Kind::kExited, 1}, indexes);
    std::string ended = log_of({ChildOutcome::Kind::kNullDeviceFailed, 0}, indexes);
    std::string figures_start = "        starting free memory";
    ASSERT_NE(failed.find("MYEXIT =  : -109"), std::string::npos) << failed;
    ASSERT_NE(ended.find("MYEXIT =  : -9998"), std::string::npos) << ended;
    EXPECT_EQ(ended.substr(ended.find(figures_start)), failed.substr(failed.find(figures_start)))
        << (indexes ? "with" : "without") << " the indexes";
  }
}

}  // namespace
}  // namespace prtupg
