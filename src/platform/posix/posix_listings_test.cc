#include "platform/posix/posix_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;

std::string capitals(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// As the program creates and removes spellings of a few names, every
// lookup agrees with the entries as they stand: the first spelling in byte
// order of each name (the capitals first), the kind of exactly one
// spelling, and none once the last spelling is gone.
TEST(HostListingsTest, LookupsFollowTheProgramsChanges) {
  testing::ScratchDirectory scratch;
  const std::string folder = scratch / "C";
  fs::create_directories(folder);
  testing::write_file(folder + "/Driver.drv", "");
  testing::write_file(folder + "/OTHER.DRV", "");
  HostListings listings;
  std::set<std::string> present = {"Driver.drv", "OTHER.DRV"};
  auto check = [&](const std::string& step) {
    for (const std::string name : {"DRIVER.DRV", "OTHER.DRV", "NEW.DRV"}) {
      std::optional<std::string> first;
      for (const std::string& entry : present) {
        if (capitals(entry) == name) {
          first = entry;
          break;
        }
      }
      EXPECT_EQ(listings.find(folder, name), first) << step << ": " << name;
    }
    for (const std::string spelling :
         {"Driver.drv", "DRIVER.DRV", "driver.drv", "OTHER.DRV", "new.drv", "NEW.DRV"}) {
      EXPECT_EQ(listings.kind(folder, spelling),
                present.contains(spelling) ? HostKind::kRegular : HostKind::kNone)
          << step << ": " << spelling;
    }
  };
  check("listed");
  const struct {
    bool add;
    const char* name;
  } steps[] = {
      {true, "DRIVER.DRV"}, {true, "driver.drv"}, {false, "DRIVER.DRV"}, {false, "Driver.drv"},
      {true, "new.drv"},    {false, "OTHER.DRV"}, {false, "driver.drv"}, {true, "NEW.DRV"},
      {false, "new.drv"},   {false, "NEW.DRV"},   {false, "NEW.DRV"},
  };
  for (const auto& step : steps) {
    if (step.add) {
      listings.added(folder, step.name, HostKind::kRegular);
      present.insert(step.name);
    } else {
      listings.removed(folder, step.name);
      present.erase(step.name);
    }
    check(std::string(step.add ? "added " : "removed ") + step.name);
  }
  listings.forget();
  present = {"Driver.drv", "OTHER.DRV"};  // the disk, which the steps did not change
  check("forgotten");
}

}  // namespace
}  // namespace prtupg
