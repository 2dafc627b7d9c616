#include "convert/canonical_names.h"

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

struct RenameCase {
  std::string_view name;
  int table;
  int result;
  std::string_view after;
};

TEST(CanonicaliseName, ReplacesVariantsOnlyWhenExactlyEqual) {
  const RenameCase cases[] = {
      {"\"Epson X\"", 0, 1, "\"Epson\""},
      {"\"Epson Q\"", 0, 1, "\"Epson\""},
      {"\"Epson\"", 0, 0, "\"Epson\""},
      {"\"292/293 IBM\"", 0, 1, "\"292/293/294 IBM\""},
      {"\"292/293/294 IBM\"", 0, 0, "\"292/293/294 IBM\""},
      {"\"P9 XL Pinwriters (P 960/965)\"", 0, 1, "\"P9XL Pinwriters (P 960/965)\""},
      {"Epson X", 0, 0, "Epson X"},            // without its quotes
      {"\"epson x\"", 0, 0, "\"epson x\""},    // other case
      {"\"Epson X \"", 0, 0, "\"Epson X \""},  // a blank more
      {"\"Pluggable No. 1318040\"", 1, 1, "\"Pluggable Cartridge No. 1318040\""},
      {"\"Pluggable No. 1318060\"", 1, 1, "\"Pluggable Cartridge No. 1318060\""},
      {"\"Pluggable No. 1318020\"", 1, 0, "\"Pluggable No. 1318020\""},
      {"\"Epson X\"", 1, 0, "\"Epson X\""},  // tables are not mixed
      {"\"Pluggable No. 1318010\"", 0, 0, "\"Pluggable No. 1318010\""},
      {"\"Epson X\"", 2, 0, "\"Epson X\""},  // no such table
      {"\"Epson X\"", -1, 0, "\"Epson X\""},
  };
  for (const RenameCase& c : cases) {
    std::string_view name = c.name;
    EXPECT_EQ(canonicalise_name(name, c.table), c.result) << c.name << " table " << c.table;
    EXPECT_EQ(name, c.after) << c.name << " table " << c.table;
  }
}

TEST(CanonicaliseName, CanonicalNamesAreStable) {
  for (const NameRename& rename : manufacturer_renames) {
    std::string_view name = rename.canonical;
    EXPECT_EQ(canonicalise_name(name, kManufacturerTable), 0) << rename.canonical;
  }
  for (const NameRename& rename : cartridge_renames) {
    std::string_view name = rename.canonical;
    EXPECT_EQ(canonicalise_name(name, kCartridgeTable), 0) << rename.canonical;
  }
}

TEST(CanonicaliseSlot, StoresItsOwnCopyOnlyForAVariant) {
  TestWorld world;
  prtupg::Run& run = *world.run;
  long charged_before = run.memory.charged();

  TextSlot kept = make_text(run.memory, "\"Epson\"");
  const char* kept_text = kept->view().data();
  long charged_kept = run.memory.charged();
  EXPECT_EQ(canonicalise_slot(run.memory, kept, kManufacturerTable), kOk);
  EXPECT_EQ(kept->view().data(), kept_text);  // untouched
  EXPECT_EQ(run.memory.charged(), charged_kept);

  TextSlot variant = make_text(run.memory, "\"Epson X\"");
  EXPECT_EQ(canonicalise_slot(run.memory, variant, kManufacturerTable), kOk);
  EXPECT_EQ(variant->view(), "\"Epson\"");
  // The variant's block went back; the copy is charged its length + 1.
  EXPECT_EQ(run.memory.charged(), charged_kept + 8);

  TextSlot none;
  EXPECT_EQ(canonicalise_slot(run.memory, none, kManufacturerTable), kOk);
  EXPECT_FALSE(none);

  TextSlot refused = make_text(run.memory, "\"Epson Q\"");
  run.memory.refuse_allocations_after(0);
  EXPECT_EQ(canonicalise_slot(run.memory, refused, kManufacturerTable), kNoMemoryForNameCopy);
  run.memory.refuse_allocations_after(-1);

  kept.reset();
  variant.reset();
  refused.reset();
  EXPECT_EQ(run.memory.charged(), charged_before);
}

}  // namespace
}  // namespace prtupg
