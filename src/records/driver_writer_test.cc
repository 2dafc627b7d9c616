/*
 * Checks the text write_driver produces, the name it is written under and what remains on disk
 * after success or failure. A record is either built by hand with add_font and add_symbol_set or
 * read from driver text put on the test platform. It is then written to NAME.$$$, which output()
 * fetches, or, when a FirstPassCopy is passed, into that copy while the driver file stays as it
 * was. Expected texts are compared byte for byte, so marker numbers, line ends and keyword order
 * all count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/driver_file.h"
#include "support/slot_text.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

constexpr const char* kDriverPath = "C:\\QUILLDIR\\EPSON.DRV";
constexpr const char* kOutputPath = "C:\\QUILLDIR\\EPSON.$$$";

class DriverWriterTest : public ::testing::Test {
 protected:
  // The writer derives the output name from this name and takes the file's permissions from the
  // driver it names, so even a record built by hand needs it.
  DriverWriterTest() { record.file_name = "EPSON.DRV"; }

  prtupg::Run& run() { return *world.run; }

  StatusCode read(const std::string& contents) {
    world.platform.put_file(kDriverPath, contents);
    // Empties the record so that a second read does not add to the first. This clears the file
    // name as well, which is why it is set again.
    release_driver_record(run().memory, record);
    record.file_name = "EPSON.DRV";
    return read_driver(run(), record, "EPSON.DRV");
  }

  // Appends a font with that TF text to its group, as the reader groups.
  void add_font(const std::string& tf) {
    // Walks the links rather than the groups, so the search ends either at the group with this
    // text or at the empty link where a new one belongs. Every group met must have a name, as
    // those made here do.
    std::unique_ptr<FontGroup>* group = &record.font_groups;
    while (*group && (*group)->name->str() != tf) group = &(*group)->next;
    if (!*group) {
      *group = new_font_group(run().memory);
      (*group)->name = make_text(run().memory, tf);
    }
    // The font goes to the end of its group, because the order within a group is the order of
    // writing.
    std::unique_ptr<FontEntry>* font = &(*group)->fonts;
    while (*font) font = &(*font)->next;
    *font = new_font_entry(run().memory);
    (*font)->strings[kTF] = make_text(run().memory, tf);
  }

  void add_symbol_set(const std::string& tsn) {
    std::unique_ptr<SymbolSetEntry>* set = &record.symbol_sets;
    while (*set) set = &(*set)->next;
    *set = new_symbol_set_entry(run().memory);
    (*set)->strings[0] = make_text(run().memory, tsn);
  }

  // A file that is not there gives a text no driver can equal, so a comparison fails with a
  // readable message.
  std::string output() const { return world.platform.file(kOutputPath).value_or("(none)"); }

  // The in-place variant: the text of the first pass's copy, or "(failed)".
  // The copy never takes the driver's name and leaves no file.
  std::string rewrite(const DriverRecord& driver) {
    // The listing and the driver's contents are taken before the write and compared after it, so a
    // trial file left behind or a replaced driver fails the calling test, whether the write
    // succeeded or not.
    std::vector<std::string> before = world.platform.list_files("C:\\QUILLDIR");
    std::optional<std::string> contents = world.platform.file(kDriverPath);
    FirstPassCopy copy;
    std::string text = write_driver(run(), driver, &copy) == kOk ? copy.text : "(failed)";
    EXPECT_EQ(world.platform.file(kDriverPath), contents);
    EXPECT_EQ(world.platform.list_files("C:\\QUILLDIR"), before);
    return text;
  }

  TestWorld world;
  DriverRecord record;
};

TEST_F(DriverWriterTest, MarkersFollowTheGroups) {
  record.strings[kMFG] = make_text(run().memory, "Epson");
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    std::vector<std::string> fonts;
    std::string expected;
  };
  // In the last case the fonts arrive as P, Q, P and are written as P, P, Q. The number runs on
  // across groups, 1 to 3, while "#" marks the first font of a group and "-" the others. The
  // records are not read from a file, so no default values appear in the main section.
  const std::vector<Case> cases = {
      {"nothing but the main section", {}, {}, "S-MFG: :Epson\r\n\r\nEND\r\n"},
      {"no fonts",
       {"a", "b"},
       {},
       "S-MFG: :Epson\r\n######\r\nS-TSN: :a\r\n------\r\nS-TSN: :b\r\n\r\nEND\r\n"},
      {"no symbol sets", {}, {"P"}, "S-MFG: :Epson\r\n#1####\r\nS-TF: :P\r\n\r\nEND\r\n"},
      {"one group",
       {"a"},
       {"P", "P", "P"},
       "S-MFG: :Epson\r\n######\r\nS-TSN: :a\r\n#1####\r\nS-TF: :P\r\n-2----\r\nS-TF: :P\r\n"
       "-3----\r\nS-TF: :P\r\n\r\nEND\r\n"},
      {"three groups",
       {"a"},
       {"P", "Q", "R"},
       "S-MFG: :Epson\r\n######\r\nS-TSN: :a\r\n#1####\r\nS-TF: :P\r\n#2####\r\nS-TF: :Q\r\n"
       "#3####\r\nS-TF: :R\r\n\r\nEND\r\n"},
      {"grouped order",
       {"a"},
       {"P", "Q", "P"},
       "S-MFG: :Epson\r\n######\r\nS-TSN: :a\r\n#1####\r\nS-TF: :P\r\n-2----\r\nS-TF: :P\r\n"
       "#3####\r\nS-TF: :Q\r\n\r\nEND\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the lists are emptied between cases; the MFG text stays and begins each expected
    // output.
    release_font_groups(run().memory, record.font_groups);
    release_symbol_sets(run().memory, record.symbol_sets);
    for (const std::string& tsn : c.sets) add_symbol_set(tsn);
    for (const std::string& tf : c.fonts) add_font(tf);
    world.platform.put_file(kDriverPath, "old");
    EXPECT_EQ(write_driver(run(), record, nullptr), 0);
    EXPECT_EQ(output(), c.expected);
    // Removed so that the output of one case cannot pass for that of the next.
    world.platform.remove_file(kOutputPath);
  }
}

// A driver as an editor may leave it, and the file written back from it
// unconverted: only what the tables hold, in table order, with defaults,
// regrouped fonts and renumbered TSI values.
constexpr const char* kEditedDriver =
    "; Epson FX driver\r\n"
    "\r\n"
    "s-mfg: :  Epson  \r\n"
    "V-FONTID: :0\r\n"
    "V-WHERE: :2\r\n"
    "S-MOD: :{none}\r\n"
    "S-NOPE: :x\r\n"
    "v-port: :0x1B\r\n"
    "F-CART: :N\r\n"
    "S-TBL: :EPSON.TBL\r\n"
    "S-TBL: :FX.TBL\r\n"
    "  S-FF: :\"FX.FFF\"\r\n"
    "##\r\n"
    "S-TSN: :Roman-8\r\n"
    "V-TSI: :3\r\n"
    "-\r\n"
    "V-TSI: :2\r\n"
    "S-TSN: :ASCII\t\r\n"
    "#7\r\n"
    "S-TF: :Pica\r\n"
    "V-HT: :10\r\n"
    "-\r\n"
    "S-TF: :Elite\r\n"
    "V-HT: :12\r\n"
    ".. wide\r\n"
    "V-PT: :40000\r\n"
    "-\r\n"
    "V-HT: :10\r\n"
    "S-TF: :Pica\r\n"
    "F-USED: :Y\r\n"
    "S-SS: :x\r\n"
    "V-SS: :3\r\n"
    "V-WD: :0\r\n"
    "END\r\n"
    "S-MFG: :after the end\r\n";

// Some changes from the edited text: the second TBL replaces the first, 0x1B is written as 27, a
// FONTID of 0 becomes 27000, and the F-USED flag Y becomes V-USED 1. Spaces around Epson go, but
// the tab after ASCII stays. TSI 3 and 2 become 2 and 3 in section order. PT 40000 does not fit a
// signed 16-bit value; it is held as 40000 - 65536 = -25536 and written back unsigned.
constexpr const char* kWrittenDriver =
    "S-MFG: :Epson\r\n"
    "S-TBL: :FX.TBL\r\n"
    "S-FF: :\"FX.FFF\"\r\n"
    "V-PORT: :27\r\n"
    "V-WHERE: :3\r\n"
    "V-RESFNT: :1\r\n"
    "V-LOAD: :1\r\n"
    "V-FONTID: :27000\r\n"
    "######\r\n"
    "S-TSN: :Roman-8\r\n"
    "V-TSI: :2\r\n"
    "------\r\n"
    "S-TSN: :ASCII\t\r\n"
    "V-TSI: :3\r\n"
    "#1####\r\n"
    "S-TF: :Pica\r\n"
    "V-HT: :10\r\n"
    "-2----\r\n"
    "S-TF: :Pica\r\n"
    "S-SS: :x\r\n"
    "V-SS: :3\r\n"
    "V-HT: :10\r\n"
    "V-USED: :1\r\n"
    "#3####\r\n"
    "S-TF: :Elite\r\n"
    "V-HT: :12\r\n"
    "V-PT: :40000\r\n"
    "\r\n"
    "END\r\n";

TEST_F(DriverWriterTest, UnconvertedDriverIsWrittenNormalised) {
  ASSERT_EQ(read(kEditedDriver), 0);
  EXPECT_EQ(write_driver(run(), record, nullptr), 0);
  EXPECT_EQ(output(), kWrittenDriver);
  // The driver is the caller's to remove.
  EXPECT_EQ(world.platform.file(kDriverPath), kEditedDriver);
}

TEST_F(DriverWriterTest, RoundTripKeepsTheRecord) {
  ASSERT_EQ(read(kEditedDriver), 0);
  FirstPassCopy copy;
  ASSERT_EQ(write_driver(run(), record, &copy), 0);
  EXPECT_EQ(copy.text, kWrittenDriver);
  EXPECT_EQ(world.platform.file(kDriverPath), kEditedDriver);
  EXPECT_FALSE(world.platform.has_file(kOutputPath));

  // Read again, the written text gives the same record: writing it once
  // more gives the same bytes, and groups, fonts and TSI values agree.
  DriverRecord again;
  again.file_name = "EPSON.DRV";
  // Reads from the text in the copy, not from the driver file, which still holds the edited form.
  ASSERT_EQ(read_driver(run(), again, copy), 0);
  EXPECT_EQ(texts_of(again.strings), texts_of(record.strings));
  EXPECT_EQ(again.values, record.values);
  const FontGroup* group = record.font_groups.get();
  // Both lists are walked in step. The assertion inside the loop catches a list that grew in the
  // round trip, and the check for null after the loop one that shrank; the fonts and symbol sets
  // below are compared the same way.
  for (const FontGroup* other = again.font_groups.get(); other; other = other->next.get()) {
    ASSERT_TRUE(group);
    EXPECT_EQ(text_of(other->name), text_of(group->name));
    const FontEntry* font = group->fonts.get();
    for (const FontEntry* f = other->fonts.get(); f; f = f->next.get()) {
      ASSERT_TRUE(font);
      EXPECT_EQ(texts_of(f->strings), texts_of(font->strings));
      EXPECT_EQ(f->values, font->values);
      font = font->next.get();
    }
    EXPECT_FALSE(font);
    group = group->next.get();
  }
  EXPECT_FALSE(group);
  const SymbolSetEntry* set = record.symbol_sets.get();
  for (const SymbolSetEntry* s = again.symbol_sets.get(); s; s = s->next.get()) {
    ASSERT_TRUE(set);
    EXPECT_EQ(texts_of(s->strings), texts_of(set->strings));
    EXPECT_EQ(s->values, set->values);
    set = set->next.get();
  }
  EXPECT_FALSE(set);

  // A second write must change nothing: defaults, grouping and TSI numbers are already settled in
  // the first one.
  EXPECT_EQ(rewrite(again), kWrittenDriver);
  release_driver_record(run().memory, again);
}

TEST_F(DriverWriterTest, SectionsOfNothingButZerosStillReadBack) {
  // A symbol set and a font that hold only zero values are read, but have
  // no record line to write; they are kept by a line that stores nothing.
  ASSERT_EQ(read("S-TBL: :T\r\n######\r\nV-TSI: :0\r\n#1####\r\nS-FS: :{x}\r\n"
                 "-2----\r\nS-FS: :f\r\nEND\r\n"),
            0);
  FirstPassCopy copy;
  ASSERT_EQ(write_driver(run(), record, &copy), 0);
  // The filler line names the first keyword of its table, TSN for the symbol set and TF for the
  // font. Neither font has a TF text, so they share one group and the second gets the marker
  // "-2----".
  EXPECT_EQ(copy.text,
            "S-TBL: :T\r\nV-RESFNT: :1\r\nV-LOAD: :1\r\nV-FONTID: :27000\r\n"
            "######\r\nS-TSN: :{none}\r\n#1####\r\nS-TF: :{none}\r\n"
            "-2----\r\nS-FS: :f\r\n\r\nEND\r\n");
  DriverRecord again;
  again.file_name = "EPSON.DRV";
  ASSERT_EQ(read_driver(run(), again, copy), 0);
  ASSERT_TRUE(again.symbol_sets);
  EXPECT_FALSE(again.symbol_sets->strings[0]);
  ASSERT_TRUE(again.font_groups && again.font_groups->fonts && again.font_groups->fonts->next);
  EXPECT_FALSE(again.font_groups->fonts->strings[kFS]);
  EXPECT_EQ(text_of(again.font_groups->fonts->next->strings[kFS]), "f");
  release_driver_record(run().memory, again);
}

TEST_F(DriverWriterTest, OutputNames) {
  record.strings[kMFG] = make_text(run().memory, "Epson");
  // The name is cut after its first dot and $$$ is added, so EPSON.D gives EPSON.$$$. Without a
  // dot nothing is cut and the result is EPSON$$$.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"EPSON.DRV", "EPSON.$$$"}, {"EPSON.D", "EPSON.$$$"}, {"EPSON", "EPSON$$$"}};
  for (const auto& [name, output_name] : cases) {
    record.file_name = name;
    world.platform.put_file("C:\\QUILLDIR\\" + name, "old");
    EXPECT_EQ(write_driver(run(), record, nullptr), 0);
    EXPECT_TRUE(world.platform.has_file("C:\\QUILLDIR\\" + output_name)) << output_name;
    EXPECT_EQ(converted_driver_name(name), output_name);
  }
  record.file_name = "EPSON";
  world.platform.put_file("C:\\QUILLDIR\\EPSON", "old");
  // For the in-place variant the name without a dot becomes EPSONDRV, but a trial write is closed
  // and never committed, so only the copy receives the text.
  FirstPassCopy copy;
  EXPECT_EQ(write_driver(run(), record, &copy), 0);
  EXPECT_EQ(copy.text, "S-MFG: :Epson\r\n\r\nEND\r\n");
  EXPECT_EQ(world.platform.file("C:\\QUILLDIR\\EPSON"), "old");
}

TEST_F(DriverWriterTest, FullDiskKeepsTheDriver) {
  ASSERT_EQ(read(kEditedDriver), 0);
  // Room for half the new file beside the driver.
  world.platform.set_disk_capacity(world.platform.disk_used() +
                                   std::string_view(kWrittenDriver).size() / 2);

  // The new text needs twice the room that is left, so the write cannot complete. The helper also
  // checks that the partial file is gone and the driver unchanged.
  EXPECT_EQ(rewrite(record), "(failed)");
  FirstPassCopy copy;
  EXPECT_EQ(write_driver(run(), record, &copy), -1);
  EXPECT_EQ(world.platform.file(kDriverPath), kEditedDriver);
  // The writer reports the failure through its status alone and leaves the flag of the run
  // untouched.
  EXPECT_FALSE(world.run->disk_write_failed);

  // The same full disk gives another status here: -1 for the in-place variant, -129 for the final
  // output.
  EXPECT_EQ(write_driver(run(), record, nullptr), -129);
  EXPECT_EQ(world.platform.file(kDriverPath), kEditedDriver);
  EXPECT_FALSE(world.platform.has_file(kOutputPath));
  EXPECT_EQ(world.platform.list_files("C:\\QUILLDIR"), std::vector<std::string>{"EPSON.DRV"});
}

TEST_F(DriverWriterTest, OutputThatCannotBeCreated) {
  // The directory does not exist, so no replacement file can be created. That is decided before
  // the two variants part, and both return -120.
  record.file_name = "NOSUCH\\EPSON.DRV";
  world.platform.put_file(kDriverPath, "old");
  EXPECT_EQ(write_driver(run(), record, nullptr), -120);
  FirstPassCopy copy;
  EXPECT_EQ(write_driver(run(), record, &copy), -120);
  EXPECT_FALSE(world.run->disk_write_failed);
  EXPECT_EQ(world.platform.file(kDriverPath), "old");
}

}  // namespace
}  // namespace prtupg
