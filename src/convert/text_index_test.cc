#include "convert/text_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prtupg {
namespace {

std::vector<uint32_t> found(const TextIndex& index, std::string_view text) {
  std::span<const uint32_t> numbers = index.find(text);
  return {numbers.begin(), numbers.end()};
}

// Every text gives exactly its numbers, in the order given, whatever the
// hashes collide on; a text not given, a prefix or a longer text gives none.
TEST(TextIndexTest, GivesTheNumbersOfEachTextInTheOrderGiven) {
  std::vector<std::string> texts;
  for (int i = 0; i < 500; ++i) texts.push_back("Font " + std::to_string(i % 167));
  texts.insert(texts.begin() + 3, "");
  std::vector<std::pair<std::string_view, uint32_t>> numbered;
  for (size_t i = 0; i < texts.size(); ++i) {
    numbered.emplace_back(texts[i], static_cast<uint32_t>(1000 + i));
  }
  TextIndex index;
  index.build(numbered);

  for (int n = 0; n < 167; ++n) {
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == "Font " + std::to_string(n))
        expected.push_back(static_cast<uint32_t>(1000 + i));
    }
    EXPECT_EQ(found(index, "Font " + std::to_string(n)), expected) << n;
  }
  EXPECT_EQ(found(index, ""), std::vector<uint32_t>{1003});
  for (const char* missing : {"Font 167", "Font", "Font 1 ", "font 1"}) {
    EXPECT_TRUE(found(index, missing).empty()) << missing;
  }

  // Long texts that share their first bytes and differ only after them.
  std::string stem(40, 'x');
  TextIndex long_texts;
  long_texts.build({{stem + "a", 1}, {stem + "b", 2}, {stem + "b", 3}, {stem, 4}});
  EXPECT_EQ(found(long_texts, stem + "a"), std::vector<uint32_t>{1});
  EXPECT_EQ(found(long_texts, stem + "b"), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(found(long_texts, stem), std::vector<uint32_t>{4});
  EXPECT_TRUE(found(long_texts, stem + "c").empty());
  EXPECT_TRUE(found(long_texts, stem.substr(0, 20)).empty());

  TextIndex empty;
  EXPECT_TRUE(found(empty, "Font 1").empty());
  empty.build({});
  EXPECT_TRUE(found(empty, "").empty());
}

}  // namespace
}  // namespace prtupg
