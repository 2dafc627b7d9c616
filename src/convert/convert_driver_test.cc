#include "convert/convert_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/driver_record.h"
#include "run/run_state.h"
#include "support/dos_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

const std::string kMfg = dos_text({
    "S-MFG: :\"Star\"",
    "-",
    "S-MOD: :\"LX-80\"",
    "S-TBL: :\"STAR\"",
    "#",
    "S-MFG: :\"Epson\"",
    "-",
    "S-MOD: :\"FX-80\"",
    "S-TBL: :\"FX80NEW\"",
    "S-FF: :\"EPSONF\"",
    "S-DOWN: :\"FXDOWN\"",
    "-",
    "S-MOD: :\"LQ-800\"",
    "S-TBL: :\"LQ\"",
    "S-CLST: :\"LQCART\"",
    "S-SLST: :\"LQSOFT\"",
    "S-FF: :\"LQF\"",
    "END",
});

const std::string kEpsonFonts = dos_text({
    "S-TF: :\"Roman\"",
    "S-FS: :\"Pica\"",
    "S-MAP: :\"NEWMAP\"",
    "V-HT: :12",
    "V-WD: :5",
    "-",
    "S-TF: :\"Roman\"",
    "S-FS: :\"Other\"",
    "V-HT: :11",
    "-",
    "S-FS: :\"Bold\"",
    "S-TF: :\"Roman\"",
    "V-HT: :20",
    "END",
});

// A driver for the printer given: its main section (with `extra` lines),
// one symbol set, and the font sections given.
std::string driver(std::string_view mfg, std::string_view mod, const std::string& fonts,
                   const std::string& extra = "", int tsi = 1) {
  return dos_text({"S-MFG: :" + std::string(mfg), "S-MOD: :" + std::string(mod),
                   "S-TBL: :\"OLDTBL\"", "S-FF: :\"OLDFF\""}) +
         extra + dos_text({"######", "V-TSI: :" + std::to_string(tsi)}) + fonts;
}

// A driver as the conversion writes it: the main section with the model's
// strings, then the symbol set and the fonts. The driver converted in one
// pass; the one converted in two is given as its edits.
const std::vector<std::string> kConvertedInOnePass = {
    "S-MFG: :\"Epson\"",
    "S-MOD: :\"FX-80\"",
    "S-TBL: :\"FX80NEW\"",
    "S-DOWN: :\"FXDOWN\"",
    "S-FF: :\"EPSONF\"",
    "V-PORT: :1",
    "V-RESFNT: :1",
    "V-LOAD: :1",
    "V-FONTID: :27000",
    "######",
    "V-TSI: :1",
    "#1####",
    "S-TF: :\"Roman\"",
    "S-FS: :\"Pica\"",
    "S-MAP: :\"NEWMAP\"",
    "V-WD: :5",
    "V-HT: :12",
    "V-USED: :4",
    "-2----",
    "S-TF: :\"Roman\"",
    "S-FS: :\"Other\"",
    "V-HT: :11",
    "",
    "END",
};

// An edit of a text's lines: the first run of `lines` after the previous
// edit's place gives way to `by`.
struct LineEdit {
  std::vector<std::string> lines;
  std::vector<std::string> by;
};

// The lines with the edits made in order; an edit whose lines are not
// found fails the test.
std::vector<std::string> edited(std::vector<std::string> text, const std::vector<LineEdit>& edits) {
  auto from = text.begin();
  for (const LineEdit& edit : edits) {
    auto found = std::search(from, text.end(), edit.lines.begin(), edit.lines.end());
    if (found == text.end()) {
      ADD_FAILURE() << "no line " << edit.lines.front() << " to edit";
      return text;
    }
    found = text.erase(found, found + static_cast<std::ptrdiff_t>(edit.lines.size()));
    from = text.insert(found, edit.by.begin(), edit.by.end()) +
           static_cast<std::ptrdiff_t>(edit.by.size());
  }
  return text;
}

class ConvertDriverTest : public ::testing::Test {
 protected:
  ConvertDriverTest() { fresh_world(); }

  // A new driver directory holding PRINTER.MFG (open as mfg_file) and
  // EPSONF.FFF.
  void fresh_world() {
    record_ = std::make_unique<DriverRecord>();
    world_ = std::make_unique<TestWorld>();
    put("PRINTER.MFG", kMfg);
    put("EPSONF.FFF", kEpsonFonts);
    open_mfg_file();
  }
  void open_mfg_file() {
    // Through the run's own platform, which may be the fault platform.
    run().conversion.mfg_file = run().platform.open_file("C:\\QUILLDIR\\PRINTER.MFG",
                                                         OpenMode::kReadUpdate, FileMode::kBinary);
  }
  // A fresh world whose run goes through the fault platform.
  void fresh_world_with_faults(bool indexed) {
    fresh_world();
    world().use_faults();
    run().conversion.indexes.enabled = indexed;
    open_mfg_file();
  }
  // The numbers of the reads (counted among all reads) that read the file.
  std::vector<long> reads_of(std::string_view name) {
    std::vector<long> numbers;
    long reads = 0;
    for (const FaultOperation& operation : world().faults.operations()) {
      if (operation.kind != FaultKind::kRead) continue;
      ++reads;
      if (operation.path.ends_with(name)) numbers.push_back(reads);
    }
    return numbers;
  }

  TestWorld& world() { return *world_; }
  FakePlatform& platform() { return world_->platform; }
  prtupg::Run& run() { return *world_->run; }
  DriverRecord& record() { return *record_; }

  void put(const std::string& name, const std::string& text) {
    platform().put_file("C:\\QUILLDIR\\" + name, text);
  }
  std::string file(const std::string& name) { return world().driver_file(name); }
  bool has(const std::string& name) { return platform().has_file("C:\\QUILLDIR\\" + name); }
  // The code of a conversion after which the run goes on.
  StatusCode convert(const std::string& name) {
    Status converted = convert_driver(run().conversion, record(), name);
    EXPECT_FALSE(converted.ends_run()) << name << " ends the run with " << converted.code();
    return converted.code();
  }

  // The code the conversion ends the run with, or nullopt when the run goes on.
  std::optional<StatusCode> end_of_convert(const std::string& name) {
    Status converted = convert_driver(run().conversion, record(), name);
    return converted.ends_run() ? std::optional<StatusCode>(converted.code()) : std::nullopt;
  }
  // The same for two conversions: the end that the first or the second gives.
  std::optional<StatusCode> end_of_converting(const std::string& first, const std::string& second) {
    std::optional<StatusCode> ended = end_of_convert(first);
    return ended ? ended : end_of_convert(second);
  }
  bool log_has(const std::string& line) {
    return file("DRVERR.LST").find(line + "\r\n") != std::string::npos;
  }

 private:
  std::unique_ptr<TestWorld> world_;
  std::unique_ptr<DriverRecord> record_;
};

TEST_F(ConvertDriverTest, ConvertsInOnePassWhenEveryFontFindsAReplacement) {
  put("EPSON.DRV", driver("\"Epson X\"", "\"FX-80\"",
                          dos_text({
                              "#1####",
                              "S-TF: :\"Roman\"",
                              "S-FS: :\"Pica\"",
                              "V-HT: :12",
                              "V-USED: :4",
                              "-2----",
                              "S-TF: :\"Roman\"",
                              "S-FS: :\"Elite\"",
                              "V-HT: :10",
                              "END",
                          }),
                          "V-PORT: :1\r\n"));
  EXPECT_EQ(convert("EPSON.DRV"), kOk);
  EXPECT_FALSE(has("EPSON.DRV"));
  // "Epson X" is written as "Epson"; TBL, FF and DOWN come from the model;
  // the first font has the same FS, the second scores best against "Other"
  // (the Pica candidate is used up).
  EXPECT_EQ(file("EPSON.$$$"), dos_text(kConvertedInOnePass));
  EXPECT_TRUE(record().holds_driver);
  EXPECT_EQ(run().conversion.default_font_name, "EPSONF");
  for (const TextSlot& slot : run().conversion.model_strings) EXPECT_FALSE(slot);
}

TEST_F(ConvertDriverTest, FontWithoutCandidateAsksForASecondPass) {
  // The Script font finds no candidate of its typeface. The font without a
  // typeface takes the Bold candidate's, so the second pass reads it into
  // the Roman group; the symbol set's TSI follows the Script font.
  put("EPSON.DRV", driver("\"Epson\"", "\"FX-80\"",
                          dos_text({"#1####", "S-TF: :\"Roman\"", "S-FS: :\"Pica\"", "#2####",
                                    "S-TF: :\"Script\"", "S-FS: :\"Fancy\"", "V-HT: :9", "#3####",
                                    "S-FS: :\"Bold\"", "V-HT: :3", "END"}),
                          "", 2));

  EXPECT_EQ(convert("EPSON.DRV"), kOk);
  EXPECT_FALSE(has("EPSON.DRV"));
  EXPECT_EQ(file("EPSON.$$$"),
            dos_text(edited(kConvertedInOnePass,
                            {
                                {{"V-PORT: :1"}, {}},
                                {{"V-TSI: :1"}, {"V-TSI: :3"}},
                                {{"V-USED: :4"}, {}},
                                {{"S-FS: :\"Other\"", "V-HT: :11"},
                                 {"S-FS: :\"Bold\"", "V-HT: :20", "#3####", "S-TF: :\"Script\"",
                                  "S-FS: :\"Fancy\"", "V-HT: :9"}},
                            })));
}

TEST_F(ConvertDriverTest, FailedInPlaceWriteKeepsTheDriverAndRunsNoSecondPass) {
  const std::string text =
      driver("\"Epson\"", "\"FX-80\"", dos_text({"#1####", "S-TF: :\"Script\"", "END"}));
  put("EPSON.DRV", text);
  platform().set_disk_capacity(platform().disk_used() + 16);
  EXPECT_EQ(convert("EPSON.DRV"), kWriteFailed);
  EXPECT_EQ(file("EPSON.DRV"), text);
  EXPECT_FALSE(has("EPSON.$$$"));
  EXPECT_FALSE(run().disk_write_failed);
}

TEST_F(ConvertDriverTest, FailureInTheSecondPassKeepsTheDriverAsItWasFound) {
  // The first font takes the only candidate, which names a cartridge that
  // no list has; the second finds none, so a second pass runs and fails on
  // the first. The driver keeps the bytes it was found with, with group
  // commit or without, and nothing else is left.
  put("LQCART.LST", dos_text({"S-NAM: :\"Cart\"", "S-FF: :\"CARTF\"", "END"}));
  put("LQSOFT.LST", dos_text({"S-NAM: :\"Soft\"", "S-FF: :\"SOFTF\"", "END"}));
  put("LQF.FFF", dos_text({"S-FS: :\"Gone\"", "S-SRCN: :\"Retired\"", "END"}));
  const std::string text =
      driver("\"Epson\"", "\"LQ-800\"",
             dos_text({"#1####", "S-FS: :\"A\"", "-2----", "S-FS: :\"B\"", "V-HT: :40", "END"}));
  for (bool group_commit : {false, true}) {
    SCOPED_TRACE(group_commit ? "group commit" : "one file at a time");
    put("RELAPSE.DRV", text);
    platform().remove_file("C:\\QUILLDIR\\DRVERR.LST");
    std::vector<std::string> before = platform().list_files("C:\\QUILLDIR");
    if (group_commit) platform().start_group_commit();
    EXPECT_EQ(convert("RELAPSE.DRV"), kFontNameNotInList);
    EXPECT_TRUE(platform().commit_pending());
    EXPECT_EQ(file("RELAPSE.DRV"), text);
    std::vector<std::string> after = platform().list_files("C:\\QUILLDIR");
    after.erase(std::remove(after.begin(), after.end(), "DRVERR.LST"), after.end());
    EXPECT_EQ(after, before);
  }
}

TEST_F(ConvertDriverTest, NameListsNameTheFontFiles) {
  // Two drivers in a row: the first names name lists, the second none; the
  // second's source names are never looked up, and all its fonts are
  // matched against its default font file.
  put("LQCART.LST", dos_text({"S-NAM: :\"Cart\"", "S-FF: :\"CARTF\"", "END"}));
  put("LQSOFT.LST", dos_text({"S-NAM: :\"Soft\"", "S-FF: :\"SOFTF\"", "END"}));
  put("CARTF.FFF", dos_text({"S-FS: :\"FromCart\"", "END"}));
  put("SOFTF.FFF", dos_text({"S-FS: :\"FromSoft\"", "END"}));
  put("LQF.FFF", dos_text({"S-FS: :\"FromDefault\"", "END"}));
  const std::string fonts = dos_text({
      "#1####",
      "S-SRCN: :\"Cart\"",
      "-2----",
      "S-SRCN: :\"Soft\"",
      "S-SRCF: :\"X\"",
      "-3----",
      "S-FS: :\"Plain\"",
      "END",
  });
  put("A.DRV", driver("\"Epson\"", "\"LQ-800\"", fonts));
  put("B.DRV", driver("\"Epson\"", "\"FX-80\"", fonts));

  ASSERT_EQ(convert("A.DRV"), kOk);
  std::string a = file("A.$$$");
  EXPECT_NE(a.find("S-CLST: :\"LQCART\"\r\nS-SLST: :\"LQSOFT\"\r\nS-FF: :\"LQF\"\r\n"),
            std::string::npos);
  EXPECT_NE(a.find("#1####\r\nS-FS: :\"FromCart\"\r\nS-SRCN: :\"Cart\"\r\n"), std::string::npos);
  EXPECT_NE(a.find("-2----\r\nS-FS: :\"FromSoft\"\r\nS-SRCF: :\"X\"\r\nS-SRCN: :\"Soft\"\r\n"),
            std::string::npos);
  EXPECT_NE(a.find("-3----\r\nS-FS: :\"FromDefault\"\r\n"), std::string::npos);

  ASSERT_EQ(convert("B.DRV"), kOk);
  std::string b = file("B.$$$");
  EXPECT_EQ(b.find("LST"), std::string::npos);
  EXPECT_NE(b.find("#1####\r\nS-TF: :\"Roman\"\r\nS-FS: :\"Other\"\r\nS-SRCN: :\"Cart\"\r\n"),
            std::string::npos);
  EXPECT_EQ(file("DRVERR.LST"), "");
}

TEST_F(ConvertDriverTest, SpinnerRestartsInEveryGroup) {
  // The spinner shows + * + ... within a group; the last group decides what
  // stays on the screen. Matched or not, every font moves it.
  struct Case {
    std::string fonts;
    std::string line;
  } cases[] = {
      {dos_text({"#1####", "S-TF: :\"A\"", "-2----", "S-TF: :\"A\"", "-3----", "S-TF: :\"A\"",
                 "#4####", "S-TF: :\"B\"", "-5----", "S-TF: :\"B\"", "END"}),
       "working...    *      "},
      {dos_text(
           {"#1####", "S-TF: :\"A\"", "-2----", "S-TF: :\"A\"", "#3####", "S-TF: :\"B\"", "END"}),
       "working...    +      "},
  };
  for (const Case& c : cases) {
    put("SPIN.DRV", driver("\"Epson\"", "\"FX-80\"", c.fonts));
    platform().console_set_cursor(6, 9);
    platform().console_print("row nine is blanked");
    EXPECT_EQ(convert("SPIN.DRV"), kOk);
    EXPECT_EQ(platform().screen_text(6, 8, 21), c.line);
    EXPECT_EQ(platform().screen_text(6, 9, 39), std::string(39, ' '));
    platform().remove_file("C:\\QUILLDIR\\SPIN.$$$");
  }
}

TEST_F(ConvertDriverTest, FailuresOfOneDriverLeaveItAndReleaseWhatThePassHeld) {
  put("LQCART.LST", dos_text({"S-NAM: :\"Cart\"", "S-FF: :\"MISSING\"", "-", "S-NAM: :\"Bad\"",
                              "S-FF: :\"..\\LQF\"", "END"}));
  put("LQSOFT.LST", dos_text({"S-NAM: :\"Soft\"", "S-FF: :\"LQF\"", "END"}));
  put("LQF.FFF", dos_text({"S-FS: :\"A\"", "END"}));
  platform().put_file("C:\\LQF.FFF", dos_text({"S-FS: :\"Outside\"", "END"}));
  struct Case {
    std::string name;
    std::string driver;
    StatusCode code;
    std::string log;
  } cases[] = {
      {"printer missing", driver("\"Epson\"", "\"FX-99\"", "#\r\nS-FS: :\"A\"\r\n"),
       kPrinterModelNotFound, ""},
      {"name not in list", driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-SRCN: :\"None\"\r\n"),
       kFontNameNotInList, dos_text({"Font name failure on  : 0", "\"None\" : 0"})},
      {"font file missing", driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-SRCN: :\"Cart\"\r\n"),
       kFontFileUnavailable, ""},
      {"font file outside", driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-SRCN: :\"Bad\"\r\n"),
       kFontFileUnavailable, ""},
      {"list not open",
       driver("\"Epson\"", "\"FX-80\"", "#\r\nS-SRCN: :\"Soft\"\r\nS-SRCF: :\"Y\"\r\n",
              "S-CLST: :\"LQCART\"\r\n"),
       kNameListNotOpen, ""},
  };
  for (const Case& c : cases) {
    put("CASE.DRV", c.driver);
    platform().remove_file("C:\\QUILLDIR\\DRVERR.LST");
    run().log = ErrorLog();
    long charged = run().memory.charged();
    EXPECT_EQ(convert("CASE.DRV"), c.code) << c.name;
    EXPECT_EQ(file("CASE.DRV"), c.driver) << c.name;
    EXPECT_FALSE(has("CASE.$$$")) << c.name;
    EXPECT_EQ(file("DRVERR.LST"), c.log) << c.name;
    // Nothing but the record and the last manufacturer name stays charged.
    release_driver_record(run().memory, record());
    run().conversion.mfg_name.reset();
    EXPECT_EQ(run().memory.charged(), charged) << c.name;
  }
  for (const std::string& key : platform().opened_files()) EXPECT_NE(key, "C:\\LQF.FFF");
}

TEST_F(ConvertDriverTest, FailuresThatEndTheRun) {
  struct Case {
    std::string name;
    std::string driver;
    std::vector<std::string> present;
    int code;
  } cases[] = {
      {"driver without TBL",
       dos_text({"S-MFG: :\"Epson\"", "######", "V-TSI: :1", "#", "S-FS: :\"A\"", "END"}),
       {},
       kDriverNoTable},
      {"default font file missing",
       driver("\"Star\"", "\"LX-80\"", "#\r\nS-FS: :\"A\"\r\n"),
       {},
       kDefaultFontFileFailed},
      {"CLST list missing",
       driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-FS: :\"A\"\r\n"),
       {"LQF.FFF", "LQSOFT.LST"},
       kClstListUnavailable},
      {"SLST list missing",
       driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-FS: :\"A\"\r\n"),
       {"LQF.FFF", "LQCART.LST"},
       kSlstListUnavailable},
  };
  for (const Case& c : cases) {
    fresh_world();
    for (const std::string& name : c.present) put(name, dos_text({"S-FS: :\"A\"", "END"}));
    put("CASE.DRV", c.driver);
    EXPECT_EQ(end_of_convert("CASE.DRV"), c.code) << c.name;
  }
}

// A manufacturers file that cannot be read from its start cannot be
// searched: a failed rewind ends the run as a missing file does, whether
// the lookup reads the file or its index, and wherever the last search
// left the file.
TEST_F(ConvertDriverTest, ManufacturersFileThatCannotBeRewoundEndsTheRun) {
  struct Case {
    bool indexed;
    long failed_rewind;  // indexed: the first driver's, the index's, the second driver's
  } cases[] = {{true, 1}, {true, 2}, {true, 3}, {false, 1}, {false, 2}};
  const std::string text =
      driver("\"Epson\"", "\"FX-80\"", dos_text({"#1####", "S-TF: :\"Roman\"", "END"}));
  for (const Case& c : cases) {
    std::string label =
        (c.indexed ? "indexed, rewind " : "rewind ") + std::to_string(c.failed_rewind);
    fresh_world_with_faults(c.indexed);
    world().faults.fail(FaultKind::kRewind, c.failed_rewind, false);
    put("FIRST.DRV", text);
    put("SECOND.DRV", text);
    EXPECT_EQ(end_of_converting("FIRST.DRV", "SECOND.DRV"), kMfgFileUnavailable) << label;
  }
}

// A support file that cannot be read to its end cannot be had: a read
// error anywhere in the manufacturers file or a name list ends the run as
// a missing file does, whether the lookups read the files or their indexes.
TEST_F(ConvertDriverTest, SupportFileThatCannotBeReadEndsTheRun) {
  const std::string text =
      driver("\"Epson\"", "\"LQ-800\"", "#\r\nS-SRCN: :\"Cart\"\r\nS-FS: :\"A\"\r\n");
  auto set_up = [&](bool indexed) {
    fresh_world_with_faults(indexed);
    put("LQCART.LST", dos_text({"S-NAM: :\"Other\"", "S-FF: :\"X\"", "-", "S-NAM: :\"Cart\"",
                                "S-FF: :\"LQF\"", "END"}));
    put("LQSOFT.LST", dos_text({"S-NAM: :\"Soft\"", "S-FF: :\"LQF\"", "END"}));
    put("LQF.FFF", dos_text({"S-FS: :\"A\"", "END"}));
    put("FIRST.DRV", text);
    put("SECOND.DRV", text);
  };
  auto convert_both = [&] { return convert("FIRST.DRV") == kOk && convert("SECOND.DRV") == kOk; };
  const std::pair<std::string, StatusCode> files[] = {
      {"PRINTER.MFG", kMfgFileUnavailable},
      {"LQCART.LST", kClstListUnavailable},
      {"LQSOFT.LST", kSlstListUnavailable},  // read only for its index
  };
  for (bool indexed : {true, false}) {
    set_up(indexed);
    ASSERT_TRUE(convert_both());
    std::vector<std::vector<long>> reads;  // of each file in the run without faults
    for (const auto& [name, code] : files) reads.push_back(reads_of(name));
    for (size_t i = 0; i < std::size(files); ++i) {
      const auto& [name, code] = files[i];
      for (long nth : reads[i]) {
        std::string label = name + (indexed ? ", indexed, read " : ", read ") + std::to_string(nth);
        set_up(indexed);
        world().faults.fail(FaultKind::kRead, nth, false);
        EXPECT_EQ(end_of_converting("FIRST.DRV", "SECOND.DRV"), code) << label;
      }
    }
  }
}

TEST_F(ConvertDriverTest, LongNameStringsAreTakenWhole) {
  // Strings longer than the names they carry still name their files.
  put("PRINTER.MFG", dos_text({"S-MFG: :\"Epson\"", "-", "S-MOD: :\"FX-80\"", "S-TBL: :\"T\"",
                               "S-FF: :\"EPSONF\"  and a long remark after it",
                               "S-CLST: :\"LQCART\" with a remark", "END"}));
  open_mfg_file();
  put("LQCART.LST", dos_text({"S-NAM: :\"Cart\"", "S-FF: :\"EPSONF\" (the same file)", "END"}));
  put("LONG.DRV", driver("\"Epson\"", "\"FX-80\"",
                         dos_text({"#1####", "S-FS: :\"Pica\"", "S-SRCN: :\"Cart\"", "END"})));
  EXPECT_EQ(convert("LONG.DRV"), kOk);
  EXPECT_NE(file("LONG.$$$").find("S-MAP: :\"NEWMAP\""), std::string::npos);
}

// A name from a data file that is not a plain base name opens nothing,
// inside the driver directory or outside it, and gives the code of a file
// that cannot be had.
TEST_F(ConvertDriverTest, NamesFromDataFilesMustBePlainBaseNames) {
  struct Case {
    std::string keyword;
    std::string name;
    int code;
  } cases[] = {
      {"CLST", "\"..\\X\"", kClstListUnavailable},
      {"CLST", "\"/etc/passwd\"", kClstListUnavailable},
      {"CLST", "\"C:FONTS\"", kClstListUnavailable},
      {"CLST", "\"FONTS.LST\"", kClstListUnavailable},
      {"CLST", "\"\"", kClstListUnavailable},
      {"SLST", "\"..\\X\"", kSlstListUnavailable},
      {"SLST", "\"\\FONTS\"", kSlstListUnavailable},
      {"FF", "\"..\\X\"", kDefaultFontFileFailed},
      {"FF", "\"C:\\X\"", kDefaultFontFileFailed},
      {"FF", "\"NINECHARS\"", kDefaultFontFileFailed},
  };
  for (const Case& c : cases) {
    fresh_world();
    // Files an unchecked name would reach.
    platform().put_file("C:\\X.LST", dos_text({"S-NAM: :\"A\"", "END"}));
    platform().put_file("C:\\X.FFF", kEpsonFonts);
    platform().put_file("C:\\FONTS.LST", dos_text({"S-NAM: :\"A\"", "END"}));
    put("FONTS.LST", dos_text({"S-NAM: :\"A\"", "END"}));
    put("NINECHAR.FFF", kEpsonFonts);
    // A model that gives no such string, so the driver's own stands.
    put("PRINTER.MFG", dos_text({"S-MFG: :\"Epson\"", "-", "S-MOD: :\"FX-80\"", "END"}));
    open_mfg_file();
    std::string ff = c.keyword == "FF" ? c.name : "\"EPSONF\"";
    std::string list = c.keyword == "FF" ? "" : "S-" + c.keyword + ": :" + c.name + "\r\n";
    put("PATH.DRV",
        dos_text({"S-MFG: :\"Epson\"", "S-MOD: :\"FX-80\"", "S-TBL: :\"T\"", "S-FF: :" + ff}) +
            list + dos_text({"######", "V-TSI: :1", "#1####", "S-FS: :\"A\"", "END"}));
    std::string label = c.keyword + " " + c.name;
    EXPECT_EQ(end_of_convert("PATH.DRV"), c.code) << label;
    for (const std::string& key : platform().opened_files()) {
      EXPECT_TRUE(key == "C:\\QUILLDIR\\PATH.DRV" || key == "C:\\QUILLDIR\\PRINTER.MFG" ||
                  key == "C:\\QUILLDIR\\EPSONF.FFF" || key == "C:\\QUILLDIR\\DRVERR.LST")
          << label << ": " << key;
    }
  }
}

TEST(ConvertDriverRun, EveryDriverOfTheDirectoryIsConvertedOrKeptAsOld) {
  TestWorld world;
  FakePlatform& platform = world.platform;
  platform.put_file("A:\\PRTUPG.001", "END\r\n");
  auto put = [&](const std::string& name, const std::string& text) {
    platform.put_file("C:\\QUILLDIR\\" + name, text);
  };
  put("PRINTER.MFG", kMfg);
  put("EPSONF.FFF", kEpsonFonts);
  const std::string fonts = dos_text({"#1####", "S-TF: :\"Roman\"", "S-FS: :\"Pica\"", "END"});
  put("EPSON.DRV", driver("\"Epson Q\"", "\"FX-80\"", fonts));
  put("STANDARD.DRV", driver("\"Epson\"", "\"FX-80\"", fonts));
  const std::string zeta = driver("\"Zeta\"", "\"Z-1\"", fonts);
  put("ZETA.DRV", zeta);

  // The last driver's code is the run's: it ends with 2.
  EXPECT_EQ(world.run_program(), kExitFailed);
  std::string epson = world.driver_file("EPSON.DRV");
  EXPECT_EQ(epson.rfind("S-MFG: :\"Epson\"\r\nS-MOD: :\"FX-80\"\r\nS-TBL: :\"FX80NEW\"\r\n", 0), 0u)
      << epson;
  EXPECT_NE(epson.find("S-MAP: :\"NEWMAP\""), std::string::npos);
  EXPECT_EQ(world.driver_file("STANDARD.DRV"), epson);
  EXPECT_EQ(world.driver_file("ZETA.OLD"), zeta);
  EXPECT_FALSE(platform.has_file("C:\\QUILLDIR\\ZETA.DRV"));
  EXPECT_EQ(world.driver_file("DRVERR.LST").rfind("ZETA.DRV : -122\r\n", 0), 0u);
}

}  // namespace
}  // namespace prtupg
