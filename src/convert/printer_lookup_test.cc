/*
 * Runs the printer search and the string update against small manufacturers files, once with the
 * index and once without. use_mfg_file() stores a text as PRINTER.MFG and opens it for the
 * conversion, and has to come before find(), which puts the two names into the record, rewinds the
 * file and searches. A found model's strings stay in the conversion, where model_string() reads
 * them, until the test releases them. The tests also compare the memory charged before and after,
 * to show that nothing of the models passed over is kept.
 */
#include "convert/printer_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/dos_text.h"
#include "support/lookups.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

// Every lookup gives the same with and without the index of the file.
class PrinterLookupTest : public ::testing::TestWithParam<Lookups> {
 protected:
  // Set before a file is opened or searched, so the whole test takes one way of looking up.
  PrinterLookupTest() { run.conversion.indexes.enabled = indexed(GetParam()); }

  void use_mfg_file(const std::string& text) {
    world.platform.put_file("C:\\QUILLDIR\\PRINTER.MFG", text);
    run.conversion.mfg_file =
        world.platform.open_file("C:\\QUILLDIR\\PRINTER.MFG", OpenMode::kRead, FileMode::kBinary);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(run.conversion.mfg_file);
  }

  // Looks up the printer with the file given; the model strings stay.
  bool find(std::string_view mfg, std::string_view mod) {
    record.strings[kMFG] = make_text(run.memory, mfg);
    record.strings[kMOD] = make_text(run.memory, mod);
    // The search without the index begins at the current position, so a second search on the same
    // stream would otherwise start where the last one stopped.
    EXPECT_TRUE(run.conversion.mfg_file->rewind());
    Status found = find_printer_model(run.conversion, record);
    // Finding nothing is an ordinary result here, but a read error that ends the run fails the
    // test.
    EXPECT_FALSE(found.ends_run());
    return found.ok();
  }

  std::string model_string(int slot) const {
    const TextSlot& text = run.conversion.model_strings[static_cast<size_t>(slot)];
    // The marker tells an empty slot from a slot that holds an empty text.
    return text ? std::string(text->view()) : "<none>";
  }

  TestWorld world;
  prtupg::Run& run = *world.run;
  DriverRecord record;
};

// Star stands first so that a search for Epson has to pass over a whole block. Model sections
// follow both a single dash and a row of dashes, and the model after END must never be found.
const std::string kTwoMakers = dos_text({
    "S-MFG: :\"Star\"",
    "-",
    "S-MOD: :\"LX-80\"",
    "S-TBL: :\"STAR\"",
    "#",
    "S-MFG: :\"Epson\"",
    "-----",
    "S-MOD: :\"FX-80\"",
    "S-TBL: :\"FX80\"",
    "S-CLST: :\"EPSONC\"",
    "S-SLST: :\"EPSONS\"",
    "S-FF: :\"EPSONF\"",
    "S-DOWN: :\"EPDOWN\"",
    "V-CART: :3",
    "-----",
    "S-MOD: :\"MX-100\"",
    "S-FF: :\"MX\"",
    "END",
    "-",
    "S-MOD: :\"AFTER-END\"",
});

TEST_P(PrinterLookupTest, FindsTheModelInALaterBlockAndReleasesTheOthers) {
  use_mfg_file(kTwoMakers);
  // Taken once the file is open and before the names are made, so the later comparison covers the
  // lookup and the record's names only.
  long charged = run.memory.charged();
  ASSERT_TRUE(find("\"Epson\"", "\"FX-80\""));
  EXPECT_EQ(model_string(kModelMOD), "\"FX-80\"");
  EXPECT_EQ(model_string(kModelTBL), "\"FX80\"");
  EXPECT_EQ(model_string(kModelCLST), "\"EPSONC\"");
  EXPECT_EQ(model_string(kModelSLST), "\"EPSONS\"");
  EXPECT_EQ(model_string(kModelFF), "\"EPSONF\"");
  EXPECT_EQ(model_string(kModelDOWN), "\"EPDOWN\"");
  // The 3 comes from the V-CART line of the FX-80 section.
  EXPECT_EQ(run.conversion.model_values[0], 3);
  ASSERT_TRUE(run.conversion.mfg_name);
  EXPECT_EQ(run.conversion.mfg_name->view(), "\"Epson\"");

  // What stays charged is the record's two names, the manufacturer name and
  // the six model strings: Star's model was released.
  release_model_strings(run.conversion);
  // With these three gone the charge must be back at the starting figure; a string of Star's LX-80
  // left behind would keep it higher.
  run.conversion.mfg_name.reset();
  record.strings[kMFG].reset();
  record.strings[kMOD].reset();
  EXPECT_EQ(run.memory.charged(), charged);

  // Read afresh, the file stays after the model found.
  if (!run.conversion.indexes.enabled) {
    std::string line;
    EXPECT_TRUE(run.conversion.mfg_file->read_line(&line, 254));
    // The dashes that end the FX-80 section are consumed with it, so the next line read is the
    // first of the following model.
    EXPECT_EQ(line, "S-MOD: :\"MX-100\"\r\n");
  }
}

TEST_P(PrinterLookupTest, ComparesWholeNamesWithinTheirOwnManufacturer) {
  use_mfg_file(kTwoMakers);
  struct Case {
    std::string_view mfg, mod;
    bool found;
  } cases[] = {
      {"\"Star\"", "\"LX-80\"", true},       {"\"Epson\"", "\"MX-100\"", true},
      {"\"Epson\"", "\"LX-80\"", false},      // a model of another manufacturer only
      {"\"EPSON\"", "\"FX-80\"", false},      // case counts
      {"Epson", "\"FX-80\"", false},          // quotes count
      {"\"Epson\"", "\"FX-80 \"", false},     // blanks count
      {"\"Epson\"", "\"AFTER-END\"", false},  // nothing after END is read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.mfg, c.mod), c.found) << c.mfg << " " << c.mod;
    // A found model keeps its strings, so they are released before the next case searches.
    release_model_strings(run.conversion);
  }
  // Not found leaves every model string empty.
  find("\"Epson\"", "\"LX-80\"");
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(model_string(slot), "<none>");
}

TEST_P(PrinterLookupTest, PassesOverManufacturersWithoutModelsAndSearchesLaterBlocks) {
  // Epson has two blocks and only the second holds LQ-800, so the search may not stop at the first
  // block with the right name.
  use_mfg_file(dos_text({
      "S-MFG: :\"Bare\"",
      "#",
      "S-MFG: :\"Epson\"",
      "-",
      "S-MOD: :\"FX-80\"",
      "#",
      "S-MFG: :\"Epson\"",
      "-",
      "S-MOD: :\"LQ-800\"",
      "S-TBL: :\"LQ\"",
      "END",
  }));
  EXPECT_TRUE(find("\"Epson\"", "\"LQ-800\""));
  EXPECT_EQ(model_string(kModelTBL), "\"LQ\"");
  release_model_strings(run.conversion);
  // FX-80 does exist in the file, but under Epson; a block without models does not take on those
  // of the next one.
  EXPECT_FALSE(find("\"Bare\"", "\"FX-80\""));
}

TEST_P(PrinterLookupTest, SectionWithoutKnownKeywordEndsTheSearch) {
  struct Case {
    std::string name;
    std::string text;
  } cases[] = {
      {"first line a marker", dos_text({"-", "S-MFG: :\"Epson\"", "-", "S-MOD: :\"FX-80\""})},
      {"empty model section", dos_text({"S-MFG: :\"Star\"", "-", "-", "S-MOD: :\"X\"", "#",
                                        "S-MFG: :\"Epson\"", "-", "S-MOD: :\"FX-80\""})},
      {"empty file", ""},
  };
  // The first two texts do contain Epson's FX-80, but only beyond a section that gives no keyword,
  // and the search does not go on past such a section.
  for (const Case& c : cases) {
    use_mfg_file(c.text);
    EXPECT_FALSE(find("\"Epson\"", "\"FX-80\"")) << c.name;
  }
}

TEST_P(PrinterLookupTest, ManufacturerSectionWithoutNameMatchesNothing) {
  // The second block gives no MFG value; it does not count as Epson's.
  use_mfg_file(dos_text({
      "S-MFG: :\"Epson\"",
      "#",
      "S-MFG: :{none}",
      "-",
      "S-MOD: :\"FX-80\"",
      "END",
  }));
  // Were the name of the first block kept, the FX-80 of the nameless block would be found as
  // Epson's.
  EXPECT_FALSE(find("\"Epson\"", "\"FX-80\""));
  EXPECT_FALSE(run.conversion.mfg_name);
}

TEST_P(PrinterLookupTest, UpdateModelStringCopiesOnlyWhatDiffers) {
  record.strings[kTBL] = make_text(run.memory, "\"OLD\"");
  record.strings[kCLST] = make_text(run.memory, "\"SAME\"");
  // The address is kept to show later that an equal text is left in place and not replaced by a
  // new copy.
  const char* same_text = record.strings[kCLST]->view().data();

  TextSlot none;
  // An empty model string means the model gives none, so the record keeps what it has.
  EXPECT_EQ(update_model_string(run.memory, none, record, kTBL), kOk);
  EXPECT_EQ(record.strings[kTBL]->view(), "\"OLD\"");

  TextSlot same = make_text(run.memory, "\"SAME\"");
  long charged = run.memory.charged();
  EXPECT_EQ(update_model_string(run.memory, same, record, kCLST), kOk);
  EXPECT_EQ(record.strings[kCLST]->view().data(), same_text);
  // An unchanged charge shows that no copy was made, not even a passing one that replaced the old
  // text with a longer one.
  EXPECT_EQ(run.memory.charged(), charged);

  TextSlot newer = make_text(run.memory, "\"NEWER\"");
  EXPECT_EQ(update_model_string(run.memory, newer, record, kTBL), kOk);
  EXPECT_EQ(record.strings[kTBL]->view(), "\"NEWER\"");
  EXPECT_EQ(update_model_string(run.memory, newer, record, kDOWN), kOk);  // into an empty slot
  EXPECT_EQ(record.strings[kDOWN]->view(), "\"NEWER\"");

  TextSlot refused = make_text(run.memory, "\"REFUSED\"");
  // The model string itself is made before this, so the only allocation refused is the copy for
  // the record.
  run.memory.refuse_allocations_after(0);
  EXPECT_EQ(update_model_string(run.memory, refused, record, kSLST), kNoMemoryForModelCopy);
  run.memory.refuse_allocations_after(-1);
}

// Each test of the suite runs twice, and the constructor turns the parameter into the index
// setting.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndex, PrinterLookupTest,
                         ::testing::Values(Lookups::kUnindexed, Lookups::kIndexed));

}  // namespace
}  // namespace prtupg
