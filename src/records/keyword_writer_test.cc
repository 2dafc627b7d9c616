#include <gtest/gtest.h>

#include "records/keyword_records.h"
#include "support/slot_text.h"
#include "support/text_stream.h"

namespace prtupg {
namespace {

// Writes a section with the driver main-section tables into a text: the
// writer needs nothing of a run.
class KeywordWriterTest : public ::testing::Test {
 protected:
  KeywordWriterTest() { memory.start(480000); }

  void write() {
    append_keyword_section(text, driver_string_keywords, driver_value_keywords, strings, values);
  }
  const std::string& written() const { return text; }

  EndOfRun end_of_run;
  MemoryBudget memory{end_of_run};
  std::string text;
  std::array<TextSlot, 7> strings;
  std::array<int16_t, 8> values{};
};

TEST_F(KeywordWriterTest, EmptySlotsWriteNothing) {
  write();
  EXPECT_EQ(written(), "");
}

TEST_F(KeywordWriterTest, TableOrderStringsFirst) {
  values[kFONTID] = 27000;
  values[kPORT] = 1;
  strings[kDriverFF] = make_text(memory, "\"EPSON.FFF\"");
  strings[kMFG] = make_text(memory, "Epson");
  strings[kMOD] = make_text(memory, "");
  values[kWHERE] = static_cast<int16_t>(40000);
  values[kACC] = -1;
  write();
  EXPECT_EQ(written(),
            "S-MFG: :Epson\r\n"
            "S-MOD: :\r\n"
            "S-FF: :\"EPSON.FFF\"\r\n"
            "V-PORT: :1\r\n"
            "V-ACC: :65535\r\n"
            "V-WHERE: :40000\r\n"
            "V-FONTID: :27000\r\n");
}

TEST_F(KeywordWriterTest, WhatWasReadIsWrittenNormalised) {
  TextStream in(
      "; comment\r\n"
      "v-fontid: :0x1B\r\n"
      "F-LOAD: :Y\r\n"
      "F-CART: :N\r\n"
      "S-MFG: :{none}\r\n"
      "S-NOPE: :x\r\n"
      "  s -  mod junk:: \t Model 1  \r\n"
      "V-WHERE: :40000\r\n"
      "S-MFG: :first\r\n"
      "S-MFG: :last\r\n"
      "S-TBL: :\r\n"
      "END\r\n");
  ASSERT_EQ(read_keyword_section(memory, in, driver_string_keywords, driver_value_keywords, strings,
                                 values),
            0);
  write();
  const std::string expected =
      "S-MFG: :last\r\n"
      "S-MOD: :Model 1\r\n"
      "S-TBL: :\r\n"
      "V-WHERE: :40000\r\n"
      "V-LOAD: :1\r\n"
      "V-FONTID: :27\r\n";
  EXPECT_EQ(written(), expected);

  // Read back, the written lines give the same slots.
  TextStream back(expected);
  std::array<TextSlot, 7> again;
  std::array<int16_t, 8> again_values{};
  ASSERT_EQ(read_keyword_section(memory, back, driver_string_keywords, driver_value_keywords, again,
                                 again_values),
            0);
  EXPECT_EQ(again_values, values);
  EXPECT_EQ(texts_of(again), texts_of(strings));
}

}  // namespace
}  // namespace prtupg
