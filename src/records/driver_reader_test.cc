#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/driver_file.h"
#include "support/slot_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr const char* kMain = "S-MFG: :Epson\r\nS-TBL: :EPSON.TBL\r\n";
constexpr const char* kSymbolSet = "S-TSN: :Roman-8\r\nV-TSI: :1\r\n";

std::string font(const std::string& tf) { return "S-TF: :" + tf + "\r\nV-HT: :10\r\n"; }

class DriverReaderTest : public ::testing::Test {
 protected:
  StatusCode read(const std::string& contents) {
    world.platform.put_file("C:\\QUILLDIR\\EPSON.DRV", contents);
    record.file_name = "EPSON.DRV";
    return read_driver(*world.run, record, "EPSON.DRV");
  }

  // The TF texts and ordinals of the fonts, group by group.
  std::vector<std::vector<std::pair<std::string, int>>> groups() const {
    std::vector<std::vector<std::pair<std::string, int>>> result;
    for (const FontGroup* group = record.font_groups.get(); group; group = group->next.get()) {
      auto& fonts = result.emplace_back();
      for (const FontEntry* f = group->fonts.get(); f; f = f->next.get()) {
        fonts.emplace_back(text_of(f->strings[kTF]).value_or("(none)"), f->ordinal);
      }
    }
    return result;
  }

  std::vector<int16_t> tsi_values() const {
    std::vector<int16_t> values;
    for (const SymbolSetEntry* set = record.symbol_sets.get(); set; set = set->next.get()) {
      values.push_back(set->values[kTSI]);
    }
    return values;
  }

  TestWorld world;
  DriverRecord record;
};

TEST_F(DriverReaderTest, FailureCodes) {
  const std::string main = kMain;
  const std::string sets = "######\r\n" + std::string(kSymbolSet);
  struct Case {
    const char* what;
    std::string contents;
    StatusCode code;
  };
  const std::vector<Case> cases = {
      {"main section followed by END", main + "END\r\n" + sets, -17},
      {"main section only", main, -17},
      {"no known keyword in the main section", "S-NOPE: :x\r\n######\r\n", -18},
      {"empty file", "", -18},
      {"no TBL", "S-MFG: :Epson\r\n" + sets + "#1####\r\n" + font("A") + "END\r\n", -3},
      {"no symbol-set sections", main + "#1####\r\n" + font("A") + "END\r\n", -11},
      {"empty symbol-set section", main + "######\r\n------\r\n" + kSymbolSet, -11},
      {"sets end at END", main + sets + "END\r\n", -124},
      {"empty font section", main + sets + "#1####\r\n" + font("A") + "-2----\r\nEND\r\n", -124},
      {"complete", main + sets + "#1####\r\n" + font("A") + "END\r\n", 0},
      {"no END after the last font", main + sets + "#1####\r\n" + font("A"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    release_driver_record(world.run->memory, record);
    EXPECT_EQ(read(c.contents), c.code);
    EXPECT_EQ(record.holds_driver, c.code == 0);
  }
  release_driver_record(world.run->memory, record);
  EXPECT_EQ(read_driver(*world.run, record, "MISSING.DRV"), -16);
}

// A driver that cannot be read to its end is not taken for the part that
// was read, wherever the read error comes.
TEST_F(DriverReaderTest, ReadErrorFailsAsADriverThatCannotBeOpened) {
  world.use_faults();
  const std::string contents = std::string(kMain) + "######\r\n" + kSymbolSet + "#1####\r\n" +
                               font("A") + "-2----\r\n" + font("B") + "END\r\n";
  ASSERT_EQ(read(contents), 0);
  const long reads = world.faults.count(FaultKind::kRead);
  for (long nth = 1; nth <= reads; ++nth) {
    release_driver_record(world.run->memory, record);
    world.faults.fail(FaultKind::kRead, world.faults.count(FaultKind::kRead) + nth, false);
    EXPECT_EQ(read(contents), kDriverCannotOpen) << "read " << nth;
    EXPECT_FALSE(record.holds_driver) << "read " << nth;
  }
}

TEST_F(DriverReaderTest, MainSectionDefaults) {
  const std::string rest = "######\r\n" + std::string(kSymbolSet) + "#1####\r\n" + font("A");
  struct Case {
    const char* what;
    std::string values;
    int16_t where, resfnt, fontid, load;
  };
  const std::vector<Case> cases = {
      {"WHERE 2 reads as 3", "V-WHERE: :2\r\n", 3, 1, 27000, 1},
      {"WHERE 1 stays", "V-WHERE: :1\r\n", 1, 1, 27000, 1},
      {"FONTID given, LOAD stays", "V-FONTID: :5\r\n", 0, 1, 5, 0},
      {"default FONTID overwrites LOAD", "F-LOAD: :n\r\nV-RESFNT: :4\r\n", 0, 4, 27000, 1},
      {"LOAD given with FONTID", "V-FONTID: :5\r\nF-LOAD: :y\r\n", 0, 1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    release_driver_record(world.run->memory, record);
    ASSERT_EQ(read(kMain + c.values + rest), 0);
    EXPECT_EQ(record.values[kWHERE], c.where);
    EXPECT_EQ(record.values[kRESFNT], c.resfnt);
    EXPECT_EQ(record.values[kFONTID], c.fontid);
    EXPECT_EQ(record.values[kLOAD], c.load);
  }
  // WHERE is rewritten even when the main section fails.
  release_driver_record(world.run->memory, record);
  EXPECT_EQ(read(std::string(kMain) + "V-WHERE: :2\r\nEND\r\n"), -17);
  EXPECT_EQ(record.values[kWHERE], 3);
}

TEST_F(DriverReaderTest, SectionsOfTheLayout) {
  ASSERT_EQ(read(std::string(kMain) + "######\r\n" + kSymbolSet + "------\r\nS-TSN: :ASCII\r\n" +
                 "#1####\r\n" + font("A") + "-2----\r\n" + font("A") + "#3####\r\n" + font("B") +
                 "END\r\n"),
            0);
  ASSERT_TRUE(record.symbol_sets && record.symbol_sets->next);
  EXPECT_EQ(text_of(record.symbol_sets->strings[0]), "Roman-8");
  EXPECT_EQ(text_of(record.symbol_sets->next->strings[0]), "ASCII");
  EXPECT_FALSE(record.symbol_sets->next->next);
  using Groups = std::vector<std::vector<std::pair<std::string, int>>>;
  EXPECT_EQ(groups(), (Groups{{{"A", 1}, {"A", 2}}, {{"B", 3}}}));
  EXPECT_EQ(text_of(record.font_groups->name), "A");
  EXPECT_EQ(record.font_groups->fonts->values[kHT], 10);
}

TEST_F(DriverReaderTest, FontsAreGroupedAndSymbolSetsRenumbered) {
  std::string text = std::string(kMain) + "######\r\nV-TSI: :4\r\n------\r\nV-TSI: :2\r\n" +
                     "------\r\nV-TSI: :1\r\n------\r\nV-TSI: :9\r\n------\r\nV-TSA: :1\r\n";
  const char* texts[] = {"A", "B", "A", "C", "B"};
  for (int i = 0; i < 5; ++i) {
    text += (i == 0 ? "#" : "-") + std::to_string(i + 1) + "####\r\n" + font(texts[i]);
  }
  ASSERT_EQ(read(text), 0);
  using Groups = std::vector<std::vector<std::pair<std::string, int>>>;
  EXPECT_EQ(groups(), (Groups{{{"A", 1}, {"A", 3}}, {{"B", 2}, {"B", 5}}, {{"C", 4}}}));
  EXPECT_EQ(tsi_values(), (std::vector<int16_t>{5, 3, 1, 9, 0}));
}

TEST_F(DriverReaderTest, FontsWithoutTfShareTheEmptyName) {
  ASSERT_EQ(read(std::string(kMain) + "######\r\nV-TSI: :3\r\n#1####\r\nV-HT: :1\r\n" +
                 "#2####\r\n" + font("A") + "#3####\r\nS-TF: :\r\nV-HT: :3\r\n"),
            0);
  using Groups = std::vector<std::vector<std::pair<std::string, int>>>;
  EXPECT_EQ(groups(), (Groups{{{"(none)", 1}, {"", 3}}, {{"A", 2}}}));
  EXPECT_EQ(text_of(record.font_groups->name), "");
  EXPECT_EQ(tsi_values(), (std::vector<int16_t>{2}));
}

TEST_F(DriverReaderTest, RefusedBlocks) {
  // Blocks in order: the TBL text, the symbol set, the font, its group, the
  // group's name.
  const std::string text = "S-TBL: :t\r\n######\r\nV-TSI: :1\r\n#1####\r\nV-HT: :10\r\nEND\r\n";
  const std::vector<std::pair<long, StatusCode>> cases = {{1, -32}, {2, -33}, {3, -34}};
  for (const auto& [blocks, code] : cases) {
    SCOPED_TRACE(blocks);
    release_driver_record(world.run->memory, record);
    world.run->memory.refuse_allocations_after(blocks);
    EXPECT_EQ(read(text), code);
    world.run->memory.refuse_allocations_after(-1);
  }
}

TEST_F(DriverReaderTest, ReleaseGivesBackWhatTheReadTook) {
  long before = world.run->memory.charged();
  ASSERT_EQ(read(std::string(kMain) + "######\r\n" + kSymbolSet + "#1####\r\n" + font("A") +
                 "-2----\r\n" + font("B")),
            0);
  EXPECT_GT(world.run->memory.charged(), before);
  release_driver_record(world.run->memory, record);
  EXPECT_EQ(world.run->memory.charged(), before);

  // A failed read leaves what it had linked; releasing it gives all back.
  ASSERT_EQ(read(std::string(kMain) + "######\r\n" + kSymbolSet + "#1####\r\n" + font("A") +
                 "-2----\r\nEND\r\n"),
            -124);
  release_driver_record(world.run->memory, record);
  EXPECT_EQ(world.run->memory.charged(), before);
}

}  // namespace
}  // namespace prtupg
