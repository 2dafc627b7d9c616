/*
 * Checks the choice and search of a name list, and the loading of a font file, on files held by a
 * fake platform. The fixture's tests put DOS texts in one directory, then open the lists
 * themselves for find_font_file or let load_font_file open a file by its base name. They judge by
 * the returned code, the file name or entry chain, and the error log. Tests with rewind or read
 * errors build their own world and switch its faults on before using its run.
 */
#include "convert/font_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/dos_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

class FontListsTest : public ::testing::Test {
 protected:
  FontListsTest() { run.conversion.default_font_name = "DEFAULT"; }

  void put(const std::string& name, const std::string& text) {
    world.platform.put_file("C:\\QUILLDIR\\" + name, text);
  }
  std::unique_ptr<Stream> open(const std::string& name) {
    return world.platform.open_file("C:\\QUILLDIR\\" + name, OpenMode::kRead, FileMode::kBinary);
  }

  // A driver font with the source strings given (nullptr: no string).
  std::unique_ptr<FontEntry> font(const char* srcn, const char* srcf) {
    auto entry = std::make_unique<FontEntry>();
    if (srcn != nullptr) entry->strings[kSRCN] = make_text(run.memory, srcn);
    if (srcf != nullptr) entry->strings[kSRCF] = make_text(run.memory, srcf);
    return entry;
  }

  std::string log() const { return world.driver_file("DRVERR.LST"); }

  // Declared before run, which binds to it, and before lists, whose streams are so destroyed while
  // the platform still exists.
  TestWorld world;
  prtupg::Run& run = *world.run;
  NameLists lists;
  std::string font_file;
};

// Three sections come before the search ends at the #, which closes Bare; the fourth is found only
// by a reader that goes on past it. The FF text of Bare has no quotes, unlike the others.
const std::string kClst = dos_text({
    "S-NAM: :\"Cartridge A\"",
    "S-FF: :\"CARTA\"",
    "-",
    "S-NAM: :\"Pluggable Cartridge No. 1318010\"",
    "S-FF: :\"PLUG10\"",
    "-",
    "S-NAM: :\"Bare\"",
    "S-FF: :BAREFF",
    "#",
    "S-NAM: :\"Behind the hash\"",
    "S-FF: :\"HIDDEN\"",
    "END",
});
// Holds a name that is also in the CLST text but gives another font file, so the result shows
// which list was read.
const std::string kSlst = dos_text({
    "S-NAM: :\"Cartridge A\"",
    "S-FF: :\"SOFTA\"",
    "END",
});

TEST_F(FontListsTest, ChoosesTheListBySourceFields) {
  put("C.LST", kClst);
  put("S.LST", kSlst);
  lists.clst = open("C.LST");
  lists.slst = open("S.LST");

  auto no_source = font(nullptr, nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *no_source, &font_file), kFontNeedsNoList);
  EXPECT_EQ(font_file, "DEFAULT");
  // SRCF alone does not call for a list: without SRCN the default font file serves, though the
  // SLST list is open.
  auto only_srcf = font(nullptr, "\"SOFT\"");
  EXPECT_EQ(find_font_file(run.conversion, lists, *only_srcf, &font_file), kFontNeedsNoList);

  auto cartridge = font("\"Cartridge A\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *cartridge, &font_file), kFoundInClst);
  EXPECT_EQ(font_file, "CARTA");
  auto soft = font("\"Cartridge A\"", "\"SOFT\"");
  EXPECT_EQ(find_font_file(run.conversion, lists, *soft, &font_file), kFoundInSlst);
  EXPECT_EQ(font_file, "SOFTA");

  // Each lookup reads its list from the beginning.
  EXPECT_EQ(find_font_file(run.conversion, lists, *cartridge, &font_file), kFoundInClst);
  EXPECT_EQ(font_file, "CARTA");

  // An FF text without quotes is the base name as it stands.
  auto bare = font("\"Bare\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *bare, &font_file), kFoundInClst);
  EXPECT_EQ(font_file, "BAREFF");
  EXPECT_EQ(log(), "");
}

TEST_F(FontListsTest, FailsWhenTheListNeededIsNotOpen) {
  put("C.LST", kClst);
  lists.clst = open("C.LST");
  // The open CLST list does not stand in for the SLST list, although it has a section of this
  // name.
  auto soft = font("\"Cartridge A\"", "\"SOFT\"");
  EXPECT_EQ(find_font_file(run.conversion, lists, *soft, &font_file), kNameListNotOpen);
  lists.clst.reset();
  auto cartridge = font("\"Cartridge A\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *cartridge, &font_file), kNameListNotOpen);
}

TEST_F(FontListsTest, CanonicalCartridgeNameIsLookedUpAndKept) {
  put("C.LST", kClst);
  lists.clst = open("C.LST");
  // The text has Pl after its quote, so it is canonicalised: "Cartridge" goes in before "No.",
  // which gives the name of the second CLST section and so PLUG10.
  auto plug = font("\"Pluggable No. 1318010\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *plug, &font_file), kFoundInClst);
  EXPECT_EQ(font_file, "PLUG10");
  EXPECT_EQ(plug->strings[kSRCN]->view(), "\"Pluggable Cartridge No. 1318010\"");

  // Kept also when the lookup fails; the log shows the canonical name.
  auto missing = font("\"Pluggable No. 1318050\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *missing, &font_file), kFontNameNotInList);
  EXPECT_EQ(missing->strings[kSRCN]->view(), "\"Pluggable Cartridge No. 1318050\"");
  EXPECT_EQ(log(),
            dos_text({"Font name failure on  : 0", "\"Pluggable Cartridge No. 1318050\" : 0"}));

  // The font's own text is made before the refusal starts, so the allocation refused is the one
  // for the canonical name, and no section is compared.
  auto refused = font("\"Pluggable No. 1318030\"", nullptr);
  run.memory.refuse_allocations_after(0);
  EXPECT_EQ(find_font_file(run.conversion, lists, *refused, &font_file), kNoMemoryForNameCopy);
  run.memory.refuse_allocations_after(-1);
}

TEST_F(FontListsTest, NameMissingOrBehindAHashMarkerIsNotFound) {
  put("C.LST", kClst);
  lists.clst = open("C.LST");
  auto hidden = font("\"Behind the hash\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *hidden, &font_file), kFontNameNotInList);
  // Names are compared exactly, so a difference in case alone is a miss.
  auto other_case = font("\"cartridge a\"", nullptr);
  EXPECT_EQ(find_font_file(run.conversion, lists, *other_case, &font_file), kFontNameNotInList);
  EXPECT_EQ(log(), dos_text({"Font name failure on  : 0", "\"Behind the hash\" : 0",
                             "Font name failure on  : 0", "\"cartridge a\" : 0"}));
}

// A name list that cannot be read from its start cannot be searched: a
// failed rewind gives the end of the run, as a list that cannot be had does.
TEST(FindFontFileTest, ListThatCannotBeRewoundEndsTheRun) {
  // Both lists are open in each round, but only the one the font needs is rewound, so the failed
  // rewind must give that list's own code.
  for (bool soft : {false, true}) {
    TestWorld world;
    world.use_faults();
    prtupg::Run& run = *world.run;
    world.platform.put_file("C:\\QUILLDIR\\C.LST", kClst);
    world.platform.put_file("C:\\QUILLDIR\\S.LST", kSlst);
    NameLists lists;
    lists.clst = run.platform.open_file("C.LST", OpenMode::kRead, FileMode::kBinary);
    lists.slst = run.platform.open_file("S.LST", OpenMode::kRead, FileMode::kBinary);
    FontEntry font;
    font.strings[kSRCN] = make_text(run.memory, "\"Cartridge A\"");
    if (soft) font.strings[kSRCF] = make_text(run.memory, "\"SOFT\"");
    world.faults.fail(FaultKind::kRewind, 1, false);
    std::string font_file;
    Status found = find_font_file(run.conversion, lists, font, &font_file);
    EXPECT_TRUE(found.ends_run());
    EXPECT_EQ(found.code(), soft ? kSlstListUnavailable : kClstListUnavailable);
  }
}

class LoadFontFileTest : public FontListsTest {
 protected:
  std::vector<int> ordinals() const {
    std::vector<int> result;
    for (const FontEntry* entry = list.get(); entry != nullptr; entry = entry->next.get()) {
      result.push_back(entry->ordinal);
    }
    return result;
  }
  std::unique_ptr<FontEntry> list;
};

TEST_F(LoadFontFileTest, OneEntryPerSectionWithOrdinals) {
  // Three sections parted by a dash line and a # line: the rest of a marker line does not matter,
  // and the # does not end a font file as it ends the search of a name list.
  put("NEW.FFF", dos_text({
                     "S-FS: :\"A\"",
                     "V-HT: :12",
                     "-1----",
                     "S-FS: :\"B\"",
                     "#2####",
                     "S-FS: :\"C\"",
                     "V-OR: :1",
                     "END",
                 }));
  ASSERT_EQ(load_font_file(run.diskettes, list, "NEW"), kOk);
  EXPECT_EQ(ordinals(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list->strings[kFS]->view(), "\"A\"");
  EXPECT_EQ(list->values[kHT], 12);
  EXPECT_EQ(list->next->next->values[kOR], 1);
  EXPECT_FALSE(list->next->next->next);

  // Loading again starts afresh.
  list->matched = true;
  ASSERT_EQ(load_font_file(run.diskettes, list, "new"), kOk);
  EXPECT_FALSE(list->matched);
  EXPECT_EQ(ordinals(), (std::vector<int>{1, 2, 3}));
}

TEST_F(LoadFontFileTest, MarkerBeforeEndFailsKeepingTheEntriesRead) {
  // The dash before END opens a third section with no keyword in it. That entry is dropped with
  // -124, while entries 1 and 2 stay.
  put("TRAIL.FFF", dos_text({"S-FS: :\"A\"", "-", "S-FS: :\"B\"", "-", "END"}));
  EXPECT_EQ(load_font_file(run.diskettes, list, "TRAIL"), kSectionNoKeyword);
  EXPECT_EQ(ordinals(), (std::vector<int>{1, 2}));
}

TEST_F(LoadFontFileTest, FileThatCannotBeHadLeavesTheListInPlace) {
  put("NEW.FFF", dos_text({"S-FS: :\"A\"", "END"}));
  world.platform.put_file("C:\\NEW.FFF", dos_text({"S-FS: :\"Outside\"", "END"}));
  ASSERT_EQ(load_font_file(run.diskettes, list, "NEW"), kOk);
  FontEntry* held = list.get();
  // Besides a file that does not exist, these include names with a path, a drive, an extension, a
  // space or more than eight characters. Each must fail before the old list is released, hence the
  // comparison of the pointer itself.
  for (std::string_view name :
       {"MISSING", "", "..\\NEW", "C:NEW", "/etc/passwd", "NEW.FFF", "NEWNAMEISLONG", "NE W"}) {
    EXPECT_EQ(load_font_file(run.diskettes, list, name), kFontFileUnavailable) << name;
    EXPECT_EQ(list.get(), held) << name;
  }
  // The one file opened is that of the first load, so no name in the loop reached the file one
  // directory up.
  EXPECT_EQ(world.platform.opened_files(), std::vector<std::string>{"C:\\QUILLDIR\\NEW.FFF"});
}

// A font file that cannot be read to its end cannot be had: none of its
// fonts are taken, wherever the read error comes.
TEST(LoadFontFileReadTest, ReadErrorFailsAsAFileThatCannotBeHad) {
  TestWorld world;
  world.use_faults();
  world.platform.put_file("C:\\QUILLDIR\\NEW.FFF",
                          dos_text({"S-FS: :\"A\"", "-", "S-FS: :\"B\"", "END"}));
  std::unique_ptr<FontEntry> list;
  ASSERT_EQ(load_font_file(world.run->diskettes, list, "NEW"), kOk);
  // The load without faults gives the number of reads to go through, one failure per round.
  const long reads = world.faults.count(FaultKind::kRead);
  for (long nth = 1; nth <= reads; ++nth) {
    // Reads are counted across loads, so those already made are added: had the first load taken 3
    // reads, round 1 would fail read 4, the first of its own load.
    world.faults.fail(FaultKind::kRead, world.faults.count(FaultKind::kRead) + nth, false);
    EXPECT_EQ(load_font_file(world.run->diskettes, list, "NEW"), kFontFileUnavailable)
        << "read " << nth;
    EXPECT_FALSE(list) << "read " << nth;
  }
}

TEST_F(LoadFontFileTest, NoBlockForAnEntry) {
  put("NEW.FFF", dos_text({"S-FS: :\"A\"", "-", "S-FS: :\"B\"", "END"}));
  // The third allocation is the block for the second entry, so the text of B is never reached.
  run.memory.refuse_allocations_after(2);  // the first entry and its FS text
  EXPECT_EQ(load_font_file(run.diskettes, list, "NEW"), kNoMemoryForFont);
  run.memory.refuse_allocations_after(-1);
  EXPECT_EQ(ordinals(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace prtupg
