#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/keyword_records.h"
#include "support/slot_text.h"
#include "support/test_world.h"
#include "support/text_stream.h"

namespace prtupg {
namespace {

constexpr int16_t kUntouched = 99;

// Reads sections of a text with the driver main-section tables: the reader
// needs a stream and a budget, nothing of a run. Value slots start at
// kUntouched so that a stored 0 differs from nothing stored.
class KeywordReaderTest : public ::testing::Test {
 protected:
  struct Section {
    int result = 0;
    std::array<TextSlot, 7> strings;
    std::array<int16_t, 8> values{};
  };

  KeywordReaderTest() { memory.start(480000); }

  void open(const std::string& contents) { file = std::make_unique<TextStream>(contents); }

  Section next_section() {
    Section section;
    section.values.fill(kUntouched);
    section.result = read_keyword_section(memory, *file, driver_string_keywords,
                                          driver_value_keywords, section.strings, section.values);
    return section;
  }

  Section read(const std::string& contents) {
    open(contents);
    return next_section();
  }

  EndOfRun end_of_run;  // none installed: a test that ends the run aborts
  MemoryBudget memory{end_of_run};
  std::unique_ptr<Stream> file;
};

struct ReadCase {
  const char* what;
  std::string input;
  int result;
  std::optional<std::string> mfg;  // nullopt: nothing stored
  int16_t port = kUntouched;
  int16_t load = kUntouched;
};

TEST_F(KeywordReaderTest, LineGrammar) {
  using namespace std::string_literals;
  const std::vector<ReadCase> cases = {
      {"only an END line", "END\r\n", -124, {}},
      {"empty file", "", -124, {}},
      {"record without END", "S-MFG: :Epson\r\n", 0, "Epson"},
      {"LF line ends", "S-MFG: :Epson\nV-PORT: :1\n", 0, "Epson", 1},
      {"small type letter and keyword", "s-mfg: :Epson\r\n", 0, "Epson"},
      {"text before the dash", "String -MFG: :Epson\r\n", 0, "Epson"},
      {"indented record, blanks after dash", " \tS- \tMFG: :Epson\r\n", 0, "Epson"},
      {"tab after the keyword", "S-MFG\t: :Epson\r\n", -124, {}},
      {"blank after keyword, text to colon", "S-MFG junk: mid :Epson\r\n", 0, "Epson"},
      {"no middle field", "S-MFG::Epson\r\n", 0, "Epson"},
      {"one colon passes a character over", "S-MFG: Epson\r\n", 0, "Epson"},
      {"one colon, value", "V-PORT:12\r\n", 0, {}, 2},
      {"no dash after the type letter", "SMFG: :Epson\r\n", -124, {}},
      {"keyword runs to the line end", "S-MFG\r\n", -124, {}},
      {"keyword, blank, no colon counts", "S-MFG \r\n", 0, {}},
      {"trimmed, inner blank kept", "S-MFG: :  Epson 123  \r\n", 0, "Epson 123"},
      {"trailing tab kept", "S-MFG: :Epson\t\r\n", 0, "Epson\t"},
      {"only the line end: empty text", "S-MFG: :\r\n", 0, ""},
      {"no line end: nothing", "S-MFG: :", 0, {}},
      {"only blanks, no line end: nothing", "S-MFG: :   ", 0, {}},
      {"brace: nothing, but counted", "S-MFG: :{none}\r\n------\r\n", 1, {}},
      {"later line wins", "S-MFG: :a\r\nS-MFG: :b\r\n", 0, "b"},
      {"string record of a value keyword", "S-PORT: :1\r\n", -124, {}},
      {"unknown keyword", "V-NOPE: :1\r\n#\r\n", -124, {}},
      {"hex prefix", "V-PORT: :0x1b\r\n", 0, {}, 27},
      {"capital X is no prefix", "V-PORT: :0X1B\r\n", 0, {}, 0},
      {"no sign", "V-PORT: :-5\r\n", 0, {}, 0},
      {"wraps at 16 bits", "V-PORT: :70000\r\n", 0, {}, 4464},
      {"letters count in base 10", "V-PORT: :1A\r\n", 0, {}, 20},
      {"kept as 16 bits", "V-PORT: :40000\r\n", 0, {}, static_cast<int16_t>(40000)},
      {"value of the line end", "V-PORT: :\r\n", 0, {}, 0},
      {"flag yes", "F-LOAD: :Yes\r\n", 0, {}, kUntouched, 1},
      {"flag no", "B-LOAD: :no\r\n", 0, {}, kUntouched, 0},
      {"flag t", "x-LOAD: :t\r\n", 0, {}, kUntouched, 1},
      {"flag neither", "F-LOAD: :maybe\r\n", 0, {}, kUntouched, kUntouched},
      {"flag in a value slot", "F-PORT: :1\r\n", 0, {}, 1},
      {"blank and comment lines", "\r\n \t \r\n.. S-MFG: :a\r\n ; S-MFG: :b\r\n", -124, {}},
      {"comments between records", "; c\r\nS-MFG: :a\r\n..\r\n", 0, "a"},
      {"indented END is skipped", "  END\r\nS-MFG: :a\r\n", 0, "a"},
      {"ENDE ends the section", "ENDE\r\nS-MFG: :a\r\n", -124, {}},
      {"end of list ends the section", "S-MFG: :a\r\nend of list\r\nS-MFG: :b\r\n", 0, "a"},
      {"END without line end", "S-MFG: :a\r\nEnD", 0, "a"},
      {"dash marker", "S-MFG: :a\r\n  ------\r\nS-MFG: :b\r\n", 1, "a"},
      {"hash marker", "S-MFG: :a\r\n#3####\r\n", 2, "a"},
      {"marker only", "------\r\n", -124, {}},
      {"1A on a line of its own", "S-MFG: :a\r\n\x1a", 0, "a"},
      {"1A after the last value", "S-MFG: :Epson\x1a", 0, "Epson\x1a"},
      {"NUL ends the text", "S-MFG: :Ep\0son\r\nV-PORT: :3\r\n"s, 0, "Ep", 3},
      {"NUL before the keyword", "S-\0MFG: :Epson\r\n"s, -124, {}},
      {"high-bit keyword", "S-MF\xc7: :x\r\n", -124, {}},
      {"keyword of eight characters", "V-PORTPORT: :1\r\nS-MFG: :a\r\n", 0, "a"},
      {"keyword longer than eight", "S-MFGMFGMFG: :b\r\nS-MFG: :a\r\n", 0, "a"},
      {"keyword and colon at the line's end", "V-PORT:", 0, {}},
      {"short keyword in a short line", "V-OR:9", 0, {}},
      {"small letters past the keyword", "v-port:x12\r\n", 0, {}, 12},
      {"characters of 60 to 7F in capitals", "S-\x6d\x66\x67: :a\r\nV-p\x6frt: :7\r\n", 0, "a", 7},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Section section = read(c.input);
    EXPECT_EQ(section.result, c.result);
    EXPECT_EQ(text_of(section.strings[kMFG]), c.mfg);
    EXPECT_EQ(section.values[kPORT], c.port);
    EXPECT_EQ(section.values[kLOAD], c.load);
  }
}

TEST_F(KeywordReaderTest, LongLineIsReadInPieces) {
  // 254 characters, then 46 with the line end: the second piece is a line
  // of its own.
  std::string first = "S-MFG: :" + std::string(246, 'x');
  std::string second = "S-MOD: :" + std::string(36, 'y') + "\r\n";
  ASSERT_EQ(first.size() + second.size(), 300u);
  Section section = read(first + second);
  EXPECT_EQ(section.result, 0);
  ASSERT_TRUE(section.strings[kMFG]);
  EXPECT_EQ(section.strings[kMFG]->view(), std::string(246, 'x'));
  ASSERT_TRUE(section.strings[kMOD]);
  EXPECT_EQ(section.strings[kMOD]->view(), std::string(36, 'y'));
}

TEST_F(KeywordReaderTest, SectionsFollowEachOther) {
  open(
      "S-MFG: :a\r\n------\r\nS-MFG: :b\r\n#1####\r\n-2----\r\n"
      "S-MFG: :c\r\nEND\r\nS-MFG: :d");
  const std::vector<std::pair<int, std::optional<std::string>>> expected = {
      {1, "a"}, {2, "b"}, {-124, {}}, {0, "c"}, {0, "d"}, {-124, {}}};
  for (const auto& [result, mfg] : expected) {
    Section section = next_section();
    EXPECT_EQ(section.result, result);
    EXPECT_EQ(text_of(section.strings[kMFG]), mfg);
  }
}

TEST_F(KeywordReaderTest, SlotsNotMentionedKeepTheirContents) {
  open("V-PORT: :1\r\n");
  std::array<TextSlot, 7> strings;
  strings[kMOD] = make_text(memory, "kept");
  std::array<int16_t, 8> values{};
  values[kACC] = 5;
  EXPECT_EQ(read_keyword_section(memory, *file, driver_string_keywords, driver_value_keywords,
                                 strings, values),
            0);
  EXPECT_EQ(strings[kMOD]->view(), "kept");
  EXPECT_EQ(values[kACC], 5);
  EXPECT_EQ(values[kPORT], 1);
}

// A section with a text left out would be taken for what the file says (a
// driver written back without it, a candidate font without its name).
TEST(KeywordReaderRunTest, RefusedCopyEndsTheRunWithLowMemory) {
  TestWorld world;
  TextStream file("S-MFG: :new\r\nS-MOD: :x\r\n");
  std::array<TextSlot, 7> strings;
  std::array<int16_t, 8> values{};
  world.run->memory.refuse_allocations_after(0);
  std::optional<int> status = world.exit_status_of([&] {
    read_keyword_section(world.run->memory, file, driver_string_keywords, driver_value_keywords,
                         strings, values);
  });
  EXPECT_EQ(status, 2);
  EXPECT_NE(world.driver_file("DRVERR.LST").find("Terminated with  : -118\r\n"), std::string::npos);
}

TEST_F(KeywordReaderTest, ReplacedTextGivesItsBlockBack) {
  long before = memory.charged();
  {
    Section section = read("S-MFG: :first\r\nS-MFG: :second\r\n");
    EXPECT_EQ(memory.charged(), before + 7);  // "second" and its terminator
  }
  EXPECT_EQ(memory.charged(), before);
}

TEST(KeywordReaderRunTest, ShortMemoryEndsTheRun) {
  TestWorld world;
  world.run->memory.set_total(world.run->memory.charged() + 4096);
  TextStream file("S-MFG: :Epson\r\n");
  std::array<TextSlot, 7> strings;
  std::array<int16_t, 8> values{};
  std::optional<int> status = world.exit_status_of([&] {
    read_keyword_section(world.run->memory, file, driver_string_keywords, driver_value_keywords,
                         strings, values);
  });
  EXPECT_EQ(status, 2);
}

TEST_F(KeywordReaderTest, FontTablesKeepBothSsSlots) {
  open("S-SS: :x\r\nV-SS: :3\r\n");
  std::array<TextSlot, 9> strings;
  std::array<int16_t, 13> values{};
  EXPECT_EQ(read_keyword_section(memory, *file, font_string_keywords, font_value_keywords, strings,
                                 values),
            0);
  ASSERT_TRUE(strings[kStringSS]);
  EXPECT_EQ(strings[kStringSS]->view(), "x");
  EXPECT_EQ(values[kValueSS], 3);
}

TEST_F(KeywordReaderTest, EmptyValueTableMatchesNothing) {
  open("V-MFG: :1\r\nEND\r\nS-MFG: :Epson\r\n");
  std::array<TextSlot, 1> strings;
  EXPECT_EQ(
      read_keyword_section(memory, *file, maker_string_keywords, maker_value_keywords, strings, {}),
      -124);
  EXPECT_EQ(
      read_keyword_section(memory, *file, maker_string_keywords, maker_value_keywords, strings, {}),
      0);
  ASSERT_TRUE(strings[0]);
  EXPECT_EQ(strings[0]->view(), "Epson");
}

}  // namespace
}  // namespace prtupg

namespace prtupg {
namespace {

// Collects what the reader passes over.
struct CollectedNotes : LineNotes {
  std::vector<std::pair<std::string, std::string>> lines;
  void ignored(std::string_view line, std::string_view why) override {
    lines.emplace_back(std::string(line), std::string(why));
  }
};

TEST_F(KeywordReaderTest, NotesSayWhichLinesStoreNothingAndWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {"S-MFG: :\"Epson\"\r\n", ""},
      {".. a comment\r\n", ""},
      {"S-TSN: :{none}\r\n", "TSN is not a string keyword of this section"},
      {"V-FS: :3\r\n", "FS is not a value keyword of this section"},
      {"SMFG: :\"x\"\r\n", "not a record line: no '-' after its type letter"},
      {"S-MFG\r\n", "not a record line: no ':' after its keyword"},
      {"S-MFG x\r\n", "no value: no ':'"},
      {"S-MFG: :", "no value"},
      {"F-LOAD: :maybe\r\n", "a flag that is neither yes (1 Y T) nor no (0 N F): nothing stored"},
      {std::string("S-MFG: :\"a\"\0junk\r\n", 19),
       "a NUL byte ends the line's text: what follows it is ignored"},
      {"S-MFG: :\"" + std::string(260, 'x') + "\"\r\n",
       "longer than 253 characters: the rest is read as a line of its own"},
  };
  for (const auto& [line, why] : cases) {
    CollectedNotes notes;
    open(line.ends_with("\n") ? line + "END\r\n" : line);  // the last line may lack its end
    std::array<TextSlot, 7> strings;
    std::array<int16_t, 8> values{};
    read_keyword_section(memory, *file, driver_string_keywords, driver_value_keywords, strings,
                         values, &notes);
    if (why.empty()) {
      EXPECT_TRUE(notes.lines.empty()) << line;
    } else {
      ASSERT_FALSE(notes.lines.empty()) << line;
      EXPECT_EQ(notes.lines[0].second, why) << line;
    }
  }
}

}  // namespace
}  // namespace prtupg
