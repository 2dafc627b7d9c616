/*
 * Checks that making and releasing driver records balances the memory charge and leaves no old
 * contents behind. The charge tests note the total, build records through the new_ functions and
 * their next links, end them by a release function or by plain destruction, and compare the total
 * again. Each test has a world and budget of its own, while the storage of dropped fonts is kept
 * per thread and so outlives a single test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "records/driver_record.h"
#include "records/keyword_tables.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

class DriverRecordTest : public ::testing::Test {
 protected:
  // The namespace is needed here: inside a fixture a bare Run finds the member function of
  // testing::Test instead of the type.
  prtupg::Run& run() { return *world.run; }
  long charged() const { return world.run->memory.charged(); }

  TestWorld world;
};

TEST_F(DriverRecordTest, NewRecordsAreZeroFilledAndCharged) {
  long before = charged();
  auto font = new_font_entry(run().memory);
  ASSERT_TRUE(font);
  // The charge is the fixed block size of 50, not sizeof(FontEntry), so it does not depend on the
  // machine the test runs on.
  EXPECT_EQ(charged(), before + static_cast<long>(kFontEntryBlock));
  EXPECT_FALSE(font->next);
  EXPECT_EQ(font->ordinal, 0);
  EXPECT_FALSE(font->matched);
  for (const TextSlot& text : font->strings) EXPECT_FALSE(text);
  for (int16_t value : font->values) EXPECT_EQ(value, 0);

  auto group = new_font_group(run().memory);
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->name);
  EXPECT_FALSE(group->fonts);
  auto set = new_symbol_set_entry(run().memory);
  ASSERT_TRUE(set);
  for (int16_t value : set->values) EXPECT_EQ(value, 0);
  // All three records are still held, so the total has grown by 50 + 6 + 10 = 66.
  EXPECT_EQ(charged(),
            before + static_cast<long>(kFontEntryBlock + kFontGroupBlock + kSymbolSetEntryBlock));
}

// A font made in the storage of a dropped one starts as empty as any other.
TEST_F(DriverRecordTest, FontInTheStorageOfADroppedOneStartsEmpty) {
  auto used = new_font_entry(run().memory);
  ASSERT_TRUE(used);
  used->ordinal = 7;
  used->matched = true;
  used->values.fill(5);
  for (TextSlot& text : used->strings) text = make_text(run().memory, "a text of its own");
  used->next = new_font_entry(run().memory);
  // Kept for comparison only; the font it points to is gone after the release below.
  const void* storage = used.get();
  release_font_list(run().memory, used);

  bool storage_served = false;
  std::vector<std::unique_ptr<FontEntry>> fonts;
  // Dropped storage is served last in, first out. The release drops the used font and then its
  // successor, so the first new font gets the successor's storage and only the second gets the one
  // looked for. The vector holds both fonts, since dropping one inside the loop would serve the
  // same storage twice.
  for (int i = 0; i < 2; ++i) {
    fonts.push_back(new_font_entry(run().memory));
    const FontEntry& font = *fonts.back();
    storage_served = storage_served || &font == storage;
    EXPECT_FALSE(font.next);
    EXPECT_EQ(font.ordinal, 0);
    EXPECT_FALSE(font.matched);
    for (const TextSlot& text : font.strings) EXPECT_FALSE(text);
    for (int16_t value : font.values) EXPECT_EQ(value, 0);
  }
  EXPECT_TRUE(storage_served);
}

TEST_F(DriverRecordTest, RefusedBlockGivesNoRecord) {
  long before = charged();
  // From here the next block is already refused. The block is asked for before the record is made,
  // so a refusal leaves neither a record nor a charge.
  world.run->memory.refuse_allocations_after(0);
  EXPECT_FALSE(new_font_entry(run().memory));
  EXPECT_FALSE(new_font_group(run().memory));
  EXPECT_FALSE(new_symbol_set_entry(run().memory));
  EXPECT_EQ(charged(), before);
}

TEST_F(DriverRecordTest, ReleaseDriverRecordGivesEverythingBack) {
  DriverRecord record;
  record.block = checked_alloc(run().memory, kDriverRecordBlock);
  // Taken after the record's own block is charged, because the release leaves that block alone and
  // the total must come back to this value, not to the one before it.
  long before = charged();

  record.file_name = "EPSON.DRV";
  record.strings[kMFG] = make_text(run().memory, "Epson");
  record.strings[kMOD] = make_text(run().memory, "FX-80");
  record.values[kFONTID] = 27000;
  record.holds_driver = true;
  record.symbol_sets = new_symbol_set_entry(run().memory);
  record.symbol_sets->strings[0] = make_text(run().memory, "Roman-8");
  record.symbol_sets->next = new_symbol_set_entry(run().memory);
  record.symbol_sets->next->strings[0] = make_text(run().memory, "ASCII");
  record.font_groups = new_font_group(run().memory);
  record.font_groups->name = make_text(run().memory, "Pica");
  record.font_groups->fonts = new_font_entry(run().memory);
  record.font_groups->fonts->strings[kTF] = make_text(run().memory, "Pica");
  record.font_groups->fonts->next = new_font_entry(run().memory);
  // The second group has no name and its font no texts, so the release also meets empty slots
  // inside a filled list.
  record.font_groups->next = new_font_group(run().memory);
  record.font_groups->next->fonts = new_font_entry(run().memory);
  ASSERT_GT(charged(), before);

  release_driver_record(run().memory, record);
  EXPECT_EQ(charged(), before);
  EXPECT_TRUE(record.block);  // the record's own block stays with its owner
  EXPECT_TRUE(record.file_name.empty());
  for (const TextSlot& text : record.strings) EXPECT_FALSE(text);
  for (int16_t value : record.values) EXPECT_EQ(value, 0);
  EXPECT_FALSE(record.font_groups);
  EXPECT_FALSE(record.symbol_sets);
  EXPECT_FALSE(record.holds_driver);

  // A zero-filled record: nothing to release, nothing changes.
  release_driver_record(run().memory, record);
  EXPECT_EQ(charged(), before);
  EXPECT_TRUE(record.block);
}

TEST_F(DriverRecordTest, ReleaseAcceptsEmptyLists) {
  std::unique_ptr<FontEntry> fonts;
  std::unique_ptr<FontGroup> groups;
  std::unique_ptr<SymbolSetEntry> sets;
  long before = charged();
  release_font_list(run().memory, fonts);
  release_font_groups(run().memory, groups);
  release_symbol_sets(run().memory, sets);
  EXPECT_EQ(charged(), before);
}

// A long list built by appending at the tail, as the readers build them.
std::unique_ptr<FontEntry> long_font_list(Run& run, int count) {
  std::unique_ptr<FontEntry> first;
  std::unique_ptr<FontEntry>* tail = &first;
  for (int i = 0; i < count; ++i) {
    *tail = new_font_entry(run.memory);
    (*tail)->strings[kFS] = make_text(run.memory, "x");
    // The tail moves to the link inside the new node, which makes each append one step; walking
    // from the head would take quadratic time at 200000 nodes.
    tail = &(*tail)->next;
  }
  return first;
}

TEST_F(DriverRecordTest, LongListsAreReleasedWithoutDeepRecursion) {
  // The fonts' blocks alone come to 200000 * 50 = 10000000. With a smaller total a font could be
  // refused, and the builders use each new record without a null check.
  world.run->memory.set_total(1L << 30);
  constexpr int kCount = 200000;
  long before = charged();

  std::unique_ptr<FontEntry> fonts = long_font_list(run(), kCount);
  release_font_list(run().memory, fonts);
  EXPECT_FALSE(fonts);
  EXPECT_EQ(charged(), before);

  // Destroying a list (without the release operation) is not recursive either.
  fonts = long_font_list(run(), kCount);
  // The destructor of the first font takes the rest of the list and drops it in a loop, each node
  // with its link already emptied. Blocks and texts give back their charge when destroyed, so the
  // total falls here too.
  fonts.reset();
  EXPECT_EQ(charged(), before);

  std::unique_ptr<FontGroup> groups;
  std::unique_ptr<FontGroup>* tail = &groups;
  // Each group owns one font, so destroying a group nests one level into its font list, however
  // many groups follow.
  for (int i = 0; i < kCount; ++i) {
    *tail = new_font_group(run().memory);
    (*tail)->fonts = new_font_entry(run().memory);
    tail = &(*tail)->next;
  }
  groups.reset();
  EXPECT_EQ(charged(), before);

  std::unique_ptr<SymbolSetEntry> sets;
  std::unique_ptr<SymbolSetEntry>* set_tail = &sets;
  for (int i = 0; i < kCount; ++i) {
    *set_tail = new_symbol_set_entry(run().memory);
    set_tail = &(*set_tail)->next;
  }
  release_symbol_sets(run().memory, sets);
  EXPECT_EQ(charged(), before);
}

}  // namespace
}  // namespace prtupg
