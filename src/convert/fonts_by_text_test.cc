#include "convert/fonts_by_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/keyword_tables.h"

namespace prtupg {
namespace {

// A list of fonts with the FS texts given ("" for a font without one).
std::unique_ptr<FontEntry> fonts_with(const std::vector<std::string>& texts) {
  std::unique_ptr<FontEntry> first;
  std::unique_ptr<FontEntry>* tail = &first;
  for (const std::string& text : texts) {
    *tail = std::make_unique<FontEntry>();
    if (!text.empty()) (*tail)->strings[kFS] = Text(Block(), text);
    tail = &(*tail)->next;
  }
  return first;
}

std::vector<FontEntry*> found(const FontsByText& table, std::string_view text) {
  std::span<FontEntry* const> fonts = table.find(text);
  return {fonts.begin(), fonts.end()};
}

// Every text gives exactly its fonts, in list order, whatever the hashes
// collide on; a text no font has, a prefix or a longer text gives none.
TEST(FontsByTextTest, GivesTheFontsOfEachTextInListOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) texts.push_back("Font " + std::to_string(i % 167));
  texts.insert(texts.begin() + 3, "");
  std::unique_ptr<FontEntry> fonts = fonts_with(texts);
  FontsByText table;
  table.build(fonts.get(), kFS);

  std::vector<FontEntry*> all;
  for (FontEntry* font = fonts.get(); font != nullptr; font = font->next.get()) all.push_back(font);
  for (int n = 0; n < 167; ++n) {
    std::vector<FontEntry*> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == "Font " + std::to_string(n)) expected.push_back(all[i]);
    }
    EXPECT_EQ(found(table, "Font " + std::to_string(n)), expected) << n;
  }
  for (const char* missing : {"Font 167", "Font", "Font 1 ", "", "font 1"}) {
    EXPECT_TRUE(found(table, missing).empty()) << missing;
  }
  FontsByText empty;
  EXPECT_TRUE(found(empty, "Font 1").empty());
}

}  // namespace
}  // namespace prtupg
