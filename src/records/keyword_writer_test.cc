#include <gtest/gtest.h>

#include "records/keyword_records.h"
#include "support/slot_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

class KeywordWriterTest : public ::testing::Test {
 protected:
  KeywordWriterTest() {
    file = world.platform.open_file("OUT.DRV", OpenMode::kWrite, FileMode::kBinary);
  }
  StatusCode write() {
    return write_keyword_section(*file, driver_string_keywords, driver_value_keywords, strings,
                                 values);
  }
  std::string written() const { return world.driver_file("OUT.DRV"); }

  TestWorld world;
  std::unique_ptr<Stream> file;
  std::array<TextSlot, 7> strings;
  std::array<int16_t, 8> values{};
};

TEST_F(KeywordWriterTest, EmptySlotsWriteNothing) {
  EXPECT_EQ(write(), 0);
  EXPECT_EQ(written(), "");
}

TEST_F(KeywordWriterTest, TableOrderStringsFirst) {
  values[kFONTID] = 27000;
  values[kPORT] = 1;
  strings[kDriverFF] = make_text(*world.run, "\"EPSON.FFF\"");
  strings[kMFG] = make_text(*world.run, "Epson");
  strings[kMOD] = make_text(*world.run, "");
  values[kWHERE] = static_cast<int16_t>(40000);
  values[kACC] = -1;
  EXPECT_EQ(write(), 0);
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
  world.platform.put_file("C:\\QUILLDIR\\IN.DRV",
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
  auto in = world.platform.open_file("IN.DRV", OpenMode::kRead, FileMode::kBinary);
  ASSERT_EQ(read_keyword_section(*world.run, *in, driver_string_keywords, driver_value_keywords,
                                 strings, values),
            0);
  EXPECT_EQ(write(), 0);
  const std::string expected =
      "S-MFG: :last\r\n"
      "S-MOD: :Model 1\r\n"
      "S-TBL: :\r\n"
      "V-WHERE: :40000\r\n"
      "V-LOAD: :1\r\n"
      "V-FONTID: :27\r\n";
  EXPECT_EQ(written(), expected);

  // Read back, the written lines give the same slots.
  world.platform.put_file("C:\\QUILLDIR\\IN.DRV", expected);
  in = world.platform.open_file("IN.DRV", OpenMode::kRead, FileMode::kBinary);
  std::array<TextSlot, 7> again;
  std::array<int16_t, 8> again_values{};
  ASSERT_EQ(read_keyword_section(*world.run, *in, driver_string_keywords, driver_value_keywords,
                                 again, again_values),
            0);
  EXPECT_EQ(again_values, values);
  EXPECT_EQ(texts_of(again), texts_of(strings));
}

TEST_F(KeywordWriterTest, FailedWriteGivesMinusOne) {
  strings[kMFG] = make_text(*world.run, "Epson");
  values[kPORT] = 1;
  world.platform.set_disk_capacity(10);
  EXPECT_EQ(write(), -1);
}

}  // namespace
}  // namespace prtupg
