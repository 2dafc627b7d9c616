#include "diskettes/archive_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prtupg {
namespace {

// A member header with its data: method, name, packed bytes.
std::string member(int method, const std::string& name, const std::string& data) {
  std::string out = {'\x1a', static_cast<char>(method)};
  std::string field = name.substr(0, 12);
  field.resize(13, '\0');
  out += field;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
  out += std::string(6, '\0');                // date, time, CRC
  if (method != 1) out += out.substr(15, 4);  // original size
  return out + data;
}
const std::string kEnd = std::string("\x1a\0", 2);

TEST(ArchiveMembers, NamesTheFilesTheExtractorWrites) {
  struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"members of each kind, in order",
       member(2, "PRINTER.MFG", "abc") + member(1, "OLD.LST", "xy") + member(8, "epsfont.fff", "") +
           kEnd,
       {"PRINTER.MFG", "OLD.LST", "EPSFONT.FFF"}},
      {"a comment holds no file, a repeated name counts once",
       member(20, "NOTE", "a comment") + member(2, "A.FFF", "1") + member(2, "a.fff", "2") + kEnd,
       {"A.FFF"}},
      {"a name that is no 8.3 name is refused by the extractor",
       member(2, "TOOLONGNAME.X", "1") + member(2, "B.LST", "2") + kEnd,
       {"B.LST"}},
      {"an unknown method ends the reading",
       member(2, "A.FFF", "1") + member(12, "B.FFF", "2") + member(2, "C.FFF", "3") + kEnd,
       {"A.FFF"}},
      {"data cut short ends it",
       member(2, "A.FFF", "1") + member(2, "B.FFF", "2").substr(0, 29),
       {"A.FFF"}},
      {"no end marker, junk after it", member(2, "A.FFF", "1") + "junk", {"A.FFF"}},
      {"not an archive", "PK\x03\x04", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(archive_member_names(c.archive), c.names) << c.what;
}

}  // namespace
}  // namespace prtupg
