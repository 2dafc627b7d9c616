#include <gtest/gtest.h>

#include "records/keyword_tables.h"

namespace prtupg {
namespace {

// The reader capitalises every keyword before it looks it up, so a table
// entry with a character of 60 to 7F hexadecimal could never match.
TEST(KeywordTablesTest, EveryKeywordCanMatch) {
  const KeywordTable tables[] = {
      driver_string_keywords,    driver_value_keywords,     symbol_set_string_keywords,
      symbol_set_value_keywords, font_string_keywords,      font_value_keywords,
      maker_string_keywords,     maker_value_keywords,      model_string_keywords,
      model_value_keywords,      font_list_string_keywords, font_list_value_keywords,
  };
  for (KeywordTable table : tables) {
    for (std::string_view keyword : table) {
      EXPECT_FALSE(keyword.empty());
      for (char c : keyword) {
        EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x60) << keyword;
        EXPECT_FALSE(c == ' ' || c == ':') << keyword;
      }
    }
  }
}

}  // namespace
}  // namespace prtupg
