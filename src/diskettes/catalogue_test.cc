#include "diskettes/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diskettes/catalogue_line.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

using namespace std::string_literals;

// What a loaded catalogue holds, flattened for comparison.
struct LoadedFile {
  std::string name;
  uint16_t stamp;
  std::string archive;  // of its diskette
  bool operator==(const LoadedFile&) const = default;
};

struct LoadedDiskette {
  std::string archive;
  std::string label;
  bool operator==(const LoadedDiskette&) const = default;
};

class CatalogueTest : public ::testing::Test {
 protected:
  StatusCode load(std::string_view text) {
    world_.platform.put_file("A:\\PRTUPG.001", text);
    std::unique_ptr<Stream> file =
        world_.platform.open_file("A:\\PRTUPG.001", OpenMode::kRead, FileMode::kBinary);
    return load_catalogue(run().memory, *file, catalogue());
  }

  prtupg::Run& run() { return *world_.run; }
  Catalogue& catalogue() { return run().diskettes.catalogue; }

  std::vector<LoadedDiskette> diskettes() {
    std::vector<LoadedDiskette> result;
    for (const DisketteEntry* d = catalogue().diskette_list.get(); d; d = d->next.get()) {
      result.push_back({d->archive, d->label});
    }
    return result;
  }

  std::vector<LoadedFile> files() {
    std::vector<LoadedFile> result;
    for (const FileEntry* f = catalogue().file_list.get(); f; f = f->next.get()) {
      result.push_back({f->name, f->stamp, f->diskette ? f->diskette->archive : "<none>"});
    }
    return result;
  }

  TestWorld world_;
};

TEST_F(CatalogueTest, ReadsGroupsInCatalogueOrder) {
  EXPECT_EQ(load("#1\r\n"
                 "PRTUPG1.ARC\r\n"
                 "1\r\n"
                 "PRINTER.MFG 1A2b  trailing words\r\n"
                 "\r\n"
                 "  HPLASER.LST\t0\r\n"
                 "#2\r\n"
                 "\n"
                 "PRTUPG2.ARC extra\r\n"
                 "\r\n"
                 "2A\r\n"
                 "HPLASER.FFF ffff\r\n"
                 "END\r\n"),
            kOk);
  EXPECT_EQ(diskettes(),
            (std::vector<LoadedDiskette>{{"PRTUPG1.ARC", "1"}, {"PRTUPG2.ARC", "2A"}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"PRINTER.MFG", 0x1A2B, "PRTUPG1.ARC"},
                                              {"HPLASER.LST", 0, "PRTUPG1.ARC"},
                                              {"HPLASER.FFF", 0xFFFF, "PRTUPG2.ARC"}}));
  // Every entry is a block of its own, charged its record's size.
  EXPECT_EQ(run().memory.charged(),
            static_cast<long>(2 * kDisketteEntryBlock + 3 * kFileEntryBlock));
}

struct EndCase {
  const char* what;
  std::string text;
  StatusCode result;
  std::vector<std::string> file_names;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class CatalogueEndLineTest : public CatalogueTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CatalogueEndLineTest, ReadingStopsAtTheFirstEndLine) {
  const EndCase& c = GetParam();
  EXPECT_EQ(load(c.text), c.result) << c.what;
  std::vector<std::string> names;
  for (const LoadedFile& f : files()) names.push_back(f.name);
  EXPECT_EQ(names, c.file_names) << c.what;
}

constexpr const char* kGroup = "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\n";

INSTANTIATE_TEST_SUITE_P(
    EndLines, CatalogueEndLineTest,
    ::testing::Values(
        EndCase{
            "lower-case end line first", "\r\n\r\nend\r\n#\r\nA.ARC\r\n1\r\nF1.LST 1\r\n", kOk, {}},
        EndCase{"no end line",
                "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\nF2.LST 2\r\n",
                kCatalogueNoEndLine,
                {"F1.LST", "F2.LST"}},
        EndCase{"empty catalogue", "", kCatalogueNoEndLine, {}},
        EndCase{"lines after the end are never read",
                "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\nEnD\r\nF2.LST 2\r\n#\r\nB.ARC\r\n",
                kOk,
                {"F1.LST"}},
        EndCase{"ENDxxx in the first column ends",
                "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\nENDFONT.FFF 2\r\nF3.LST 3\r\nEND\r\n",
                kOk,
                {"F1.LST"}},
        EndCase{"ENDxxx indented is a file line",
                "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\n ENDFONT.FFF 2\r\nEND\r\n",
                kOk,
                {"F1.LST", "ENDFONT.FFF"}},
        EndCase{"E N D with the high bit set",
                "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\n\xC5\xEE\xC4\r\n",
                kOk,
                {"F1.LST"}},
        EndCase{"EN and a NUL is no end line",
                "#\r\nA.ARC\r\n1\r\nEN\0D 1\r\n"s,
                kCatalogueNoEndLine,
                {"EN"}},
        EndCase{
            "end line without a line end", "#\r\nA.ARC\r\n1\r\nF1.LST 1\r\nEND", kOk, {"F1.LST"}}));

TEST_F(CatalogueTest, MarkersCountOnlyInTheFirstColumn) {
  // Two markers in a row make one group; an indented marker is a group line
  // (here the archive line of the group).
  EXPECT_EQ(load("#\r\n#\r\nA.ARC\r\n1\r\nF1.LST 1\r\n"
                 "#\r\n #B.ARC\r\n2\r\nF2.LST 2\r\nEND\r\n"),
            kOk);
  EXPECT_EQ(diskettes(), (std::vector<LoadedDiskette>{{"A.ARC", "1"}, {"#B.ARC", "2"}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"F1.LST", 1, "A.ARC"}, {"F2.LST", 2, "#B.ARC"}}));
}

TEST_F(CatalogueTest, GroupWithoutFilesAndFileListedTwice) {
  EXPECT_EQ(load("#\r\nEMPTY.ARC\r\n9\r\n"
                 "#\r\nA.ARC\r\n1\r\nSAME.FFF 10\r\n"
                 "#\r\nB.ARC\r\n2\r\nSAME.FFF 20\r\nEND\r\n"),
            kOk);
  EXPECT_EQ(diskettes().size(), 3u);
  EXPECT_EQ(files(),
            (std::vector<LoadedFile>{{"SAME.FFF", 0x10, "A.ARC"}, {"SAME.FFF", 0x20, "B.ARC"}}));
  const FileEntry* first = find_file_entry(catalogue().file_list.get(), "SAME.FFF");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->diskette->archive, "A.ARC");
  // The key is compared with its case.
  EXPECT_EQ(find_file_entry(catalogue().file_list.get(), "same.fff"), nullptr);
}

TEST_F(CatalogueTest, LinesAheadOfTheFirstMarkerAreIgnored) {
  EXPECT_EQ(load("ORPHAN.ARC\r\n1\r\nORPHAN.FFF 12\r\n#\r\nA.ARC\r\n1\r\nF1.LST 1\r\nEND\r\n"),
            kOk);
  EXPECT_EQ(diskettes(), (std::vector<LoadedDiskette>{{"A.ARC", "1"}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"F1.LST", 1, "A.ARC"}}));
}

TEST_F(CatalogueTest, LongWordsAreCutToTheirFields) {
  std::string archive(40, 'R');
  EXPECT_EQ(load("#\r\n" + archive + "\r\nLABEL\r\nABCDEFGHIJKLMNOP.FFF 1\r\nEND\r\n"), kOk);
  EXPECT_EQ(diskettes(), (std::vector<LoadedDiskette>{{std::string(31, 'R'), "LAB"}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"ABCDEFGHIJKLM", 1, std::string(31, 'R')}}));
}

TEST_F(CatalogueTest, GroupLinesWithoutTheirWords) {
  // A white-space line still takes its place in the group; a file line
  // without a hexadecimal number gets stamp 0; digits past the fourth and
  // text after the first non-digit are ignored.
  EXPECT_EQ(load("#\r\n   \r\n \t\r\n"
                 "NOSTAMP.LST\r\nBADSTAMP.LST xyz\r\nLONG.LST 123456\r\nPART.LST 1g2\r\n"
                 "NUL.LST 1\0"
                 "2\r\nEND\r\n"s),
            kOk);
  EXPECT_EQ(diskettes(), (std::vector<LoadedDiskette>{{"", ""}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"NOSTAMP.LST", 0, ""},
                                              {"BADSTAMP.LST", 0, ""},
                                              {"LONG.LST", 0x1234, ""},
                                              {"PART.LST", 1, ""},
                                              {"NUL.LST", 1, ""}}));
}

TEST_F(CatalogueTest, ALineStartingWithNulIsBlank) {
  EXPECT_EQ(load("#\r\nA.ARC\r\n\0GARBAGE\r\n1\r\nF1.LST 1\r\nEND\r\n"s), kOk);
  EXPECT_EQ(diskettes(), (std::vector<LoadedDiskette>{{"A.ARC", "1"}}));
  EXPECT_EQ(files(), (std::vector<LoadedFile>{{"F1.LST", 1, "A.ARC"}}));
}

TEST_F(CatalogueTest, OverlongLineIsReadAsTwoLines) {
  // 254 bytes are one line; the rest of the line is the next one.
  std::string line = "FIRST.LST" + std::string(245, ' ') + "SECOND.LST 2\r\n";
  EXPECT_EQ(load("#\r\nA.ARC\r\n1\r\n" + line + "END\r\n"), kOk);
  EXPECT_EQ(files(),
            (std::vector<LoadedFile>{{"FIRST.LST", 0, "A.ARC"}, {"SECOND.LST", 2, "A.ARC"}}));
}

TEST_F(CatalogueTest, LoadingAgainStartsFromEmptyLists) {
  EXPECT_EQ(load(std::string(kGroup) + "END\r\n"), kOk);
  EXPECT_EQ(load("END\r\n"), kOk);
  EXPECT_TRUE(diskettes().empty());
  EXPECT_TRUE(files().empty());
}

TEST_F(CatalogueTest, MemoryShortEndsTheRun) {
  // The allocator refusing a block is a shortage like the budget's own.
  run().memory.refuse_allocations_after(1);
  std::optional<int> status = world_.exit_status_of([&] { load(std::string(kGroup) + "END\r\n"); });
  EXPECT_EQ(status, kExitFailed);
  EXPECT_EQ(diskettes().size(), 1u);
  EXPECT_TRUE(files().empty());
  EXPECT_NE(world_.driver_file("DRVERR.LST").find("-118"), std::string::npos);
}

TEST(CatalogueLineTest, Classifies) {
  EXPECT_EQ(classify_catalogue_line(""), CatalogueLineKind::kBlank);
  EXPECT_EQ(classify_catalogue_line("\r\n"), CatalogueLineKind::kBlank);
  EXPECT_EQ(classify_catalogue_line("\n"), CatalogueLineKind::kBlank);
  EXPECT_EQ(classify_catalogue_line(" \r\n"), CatalogueLineKind::kGroupLine);
  EXPECT_EQ(classify_catalogue_line("eNd"), CatalogueLineKind::kEnd);
  EXPECT_EQ(classify_catalogue_line("EN"), CatalogueLineKind::kGroupLine);
  EXPECT_EQ(classify_catalogue_line("#"), CatalogueLineKind::kGroupMarker);
  EXPECT_EQ(catalogue_line_text(std::string_view("AB\0CD", 5)), "AB");
}

TEST(CatalogueListTest, LongListsAreReleasedWithoutRecursion) {
  // A list far longer than any stack could unwind node by node.
  auto head = std::make_unique<FileEntry>();
  FileEntry* tail = head.get();
  for (int i = 0; i < 300000; ++i) {
    tail->next = std::make_unique<FileEntry>();
    tail = tail->next.get();
  }
  head.reset();
  SUCCEED();
}

}  // namespace
}  // namespace prtupg
