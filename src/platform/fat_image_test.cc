/*
 * Builds disk images in memory, opens them as FatVolume and checks what listing, lookup and
 * reading give back. A test may overwrite single fields of an image before open_volume() hands its
 * source to the volume. Two kinds of harm are kept apart: a geometry that cannot be right makes
 * open() return null, while a bad cluster chain lets the volume open and shows as kDamaged once
 * its file or directory is looked up.
 */
#include "platform/fat_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fat_builder.h"

namespace prtupg {
namespace {

// The bytes repeat after 251, which does not divide a 512-byte cluster, so neighbouring clusters
// differ and one read from the wrong place shows: with seed 'a' (97), byte 0 is 97 and byte 512 is
// 97 + 512 % 251 = 107.
std::string pattern(size_t size, char seed) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(static_cast<size_t>(seed) + i % 251);
  return data;
}

std::unique_ptr<FatVolume> open_volume(const FatBuilder& builder, std::string* error) {
  return FatVolume::open(builder.source(), error);
}

std::vector<std::string> names(const std::vector<ImageEntry>& entries) {
  std::vector<std::string> result;
  for (const ImageEntry& entry : entries) result.push_back(entry.name);
  return result;
}

// The buffer is sized by what the entry claims, so the file must come from a find_file() that
// returned kFound.
std::string read_whole(const FatVolume& volume, const ImageFile& file) {
  std::string data(file.entry.size, '\0');
  std::string error;
  EXPECT_TRUE(volume.read(file, 0, data.data(), data.size(), &error)) << error;
  return data;
}

// A diskette with what a real one may hold beside its files.
FatBuilder sample_diskette() {
  FatBuilder builder;
  builder.root_entry(0, "QUILL DISK ", 0x08, 0, 0);  // the volume label
  builder.root_entry(1, "A\0b\0c\0d\0e\0\x0F", 0x0F, 0, 0);
  // The literal is split because a hex escape takes in all the hex digits after it, here the E of
  // the name. 0xE5 as the first byte marks the entry deleted.
  builder.root_entry(2,
                     "\xE5"
                     "ELETEDTXT",
                     0x20, 0, 0);
  builder.file(3, "PRTUPG  001", 2, "catalogue\r\n");
  builder.file(4, "DISK1   ARC", 3, pattern(1300, 'a'));
  builder.file(5, "hpsoft  lst", 6, "fonts\r\n");
  builder.file(6, "HIDDEN  SYS", 7, "x");
  builder.bytes()[builder.root_offset() + 6 * 32 + 11] = 0x02;
  builder.root_entry(7, "SUB        ", 0x10, 8, 0);
  builder.chain(8, 1);
  // These two point back to SUB itself and, by cluster 0, to the root; a survey that followed them
  // would come round to directories it has already met.
  builder.entry(builder.cluster_offset(8), ".          ", 0x10, 8, 0);
  builder.entry(builder.cluster_offset(8) + 32, "..         ", 0x10, 0, 0);
  builder.entry(builder.cluster_offset(8) + 64, "INNER   TXT", 0x20, 9, 5);
  builder.chain(9, 1);
  builder.bytes().replace(builder.cluster_offset(9), 5, "inner");
  builder.root_entry(8, "A B     TXT", 0x20, 0, 0);   // no valid 8.3 name
  builder.root_entry(10, "AFTER   END", 0x20, 0, 0);  // after the end mark at 9
  return builder;
}

TEST(FatVolume, ListsTheFilesAndDirectoriesAndPassesOverTheRest) {
  std::string error;
  std::unique_ptr<FatVolume> volume = open_volume(sample_diskette(), &error);
  ASSERT_TRUE(volume) << error;
  EXPECT_EQ(volume->fat_bits(), 12);
  std::vector<ImageEntry> entries;
  ASSERT_EQ(volume->list({}, &entries, &error), ImageLookup::kFound);
  // The order is that of the slots, the name stored in lower case comes back in capitals, and a
  // hidden file is still listed: only is_normal_file() sets it apart.
  EXPECT_EQ(names(entries), (std::vector<std::string>{"PRTUPG.001", "DISK1.ARC", "HPSOFT.LST",
                                                      "HIDDEN.SYS", "SUB"}));
  EXPECT_TRUE(entries[0].is_normal_file());
  EXPECT_FALSE(entries[3].is_normal_file());
  EXPECT_TRUE(entries[4].is_directory());
  EXPECT_EQ(entries[1].date_time.time, 0x6000);
  EXPECT_EQ(entries[1].date_time.date, 0x16C1);
  ASSERT_EQ(volume->list({"SUB"}, &entries, &error), ImageLookup::kFound);
  EXPECT_EQ(names(entries), (std::vector<std::string>{"INNER.TXT"}));
  EXPECT_EQ(volume->list({"NONE"}, &entries, &error), ImageLookup::kMissing);
  EXPECT_EQ(volume->list({"PRTUPG.001"}, &entries, &error), ImageLookup::kMissing);
}

TEST(FatVolume, ReadsAFileAcrossItsClusters) {
  std::string error;
  std::unique_ptr<FatVolume> volume = open_volume(sample_diskette(), &error);
  ASSERT_TRUE(volume) << error;
  ImageFile file;
  ASSERT_EQ(volume->find_file({"DISK1.ARC"}, &file, &error), ImageLookup::kFound);
  EXPECT_EQ(file.clusters, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(read_whole(*volume, file), pattern(1300, 'a'));
  std::string middle(20, '\0');
  // Bytes 505 to 524 straddle a cluster boundary: 7 come from cluster 3 and 13 from cluster 4.
  ASSERT_TRUE(volume->read(file, 505, middle.data(), middle.size(), &error));
  EXPECT_EQ(middle, pattern(1300, 'a').substr(505, 20));
  ASSERT_EQ(volume->find_file({"SUB", "INNER.TXT"}, &file, &error), ImageLookup::kFound);
  EXPECT_EQ(read_whole(*volume, file), "inner");
  ASSERT_EQ(volume->find_file({"HPSOFT.LST"}, &file, &error), ImageLookup::kFound);
  EXPECT_EQ(volume->find_file({"SUB"}, &file, &error), ImageLookup::kMissing);
  EXPECT_EQ(volume->find_file({"DELETED.TXT"}, &file, &error), ImageLookup::kMissing);
  EXPECT_EQ(volume->find_file({"AFTER.END"}, &file, &error), ImageLookup::kMissing);
}

TEST(FatVolume, ReadsAFat16Volume) {
  // 8,192 sectors with 32-sector FATs: 8,095 clusters.
  FatBuilder builder(8192, 512, 32);
  // 70000 bytes fill 137 clusters, 4000 to 4136, so the chain passes cluster 4095 and its later
  // links do not fit in 12 bits.
  builder.file(0, "BIG     ARC", 4000, pattern(70000, 'q'));
  std::string error;
  std::unique_ptr<FatVolume> volume = open_volume(builder, &error);
  ASSERT_TRUE(volume) << error;
  EXPECT_EQ(volume->fat_bits(), 16);
  ImageFile file;
  ASSERT_EQ(volume->find_file({"BIG.ARC"}, &file, &error), ImageLookup::kFound);
  EXPECT_EQ(read_whole(*volume, file), pattern(70000, 'q'));
}

TEST(FatVolume, RefusesAVolumeThatDoesNotFitOrIsNoFat) {
  struct Case {
    const char* what;
    std::function<void(FatBuilder&)> damage;
    const char* error;
  };
  // The offsets are boot sector fields: 11 bytes per sector, 13 sectors per cluster, 16 number of
  // FATs, 17 root entries, 19 total sectors, 22 sectors per FAT (0 on FAT32, which keeps the size
  // elsewhere). The untouched image has 320 sectors of 512 bytes, 163840 in all; 330 sectors would
  // need 168960, and 60000 root entries of 32 bytes 1920000.
  const Case cases[] = {
      {"cut short", [](FatBuilder& b) { b.bytes().resize(100000); },
       "cut short: the volume needs 163840 bytes, the file holds 100000"},
      {"shorter than a boot sector", [](FatBuilder& b) { b.bytes().resize(300); },
       "cut short: 300 bytes, less than a boot sector"},
      {"no sector size", [](FatBuilder& b) { b.put16(11, 0); }, "0 bytes per sector"},
      {"three sectors per cluster", [](FatBuilder& b) { b.bytes()[13] = 3; },
       "3 sectors per cluster"},
      {"no FAT", [](FatBuilder& b) { b.bytes()[16] = 0; }, "no FAT"},
      {"a FAT32 boot sector", [](FatBuilder& b) { b.put16(22, 0); }, "a FAT32 volume"},
      {"FATs larger than the volume", [](FatBuilder& b) { b.put16(22, 200); },
       "its 2 FATs of 200 sectors do not fit in its 320 sectors"},
      {"a root claiming more entries than the volume holds",
       [](FatBuilder& b) { b.put16(17, 60000); }, "its root directory claims 60000 entries"},
      {"a geometry larger than the file", [](FatBuilder& b) { b.put16(19, 330); },
       "cut short: the volume needs 168960 bytes"},
  };
  for (const Case& c : cases) {
    FatBuilder builder;
    c.damage(builder);
    std::string error;
    EXPECT_FALSE(open_volume(builder, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  // A FAT16 volume whose FAT is too small for its clusters.
  FatBuilder small_fat(8192, 512, 32);
  // Eight sectors hold 8 * 512 / 2 = 2048 entries of 16 bits, while the volume has over 8,000
  // clusters.
  small_fat.put16(22, 8);
  std::string error;
  EXPECT_FALSE(open_volume(small_fat, &error));
  EXPECT_NE(error.find("its FAT of 8 sectors is too small"), std::string::npos) << error;
}

// Bytes 26 and 28 of a directory entry hold its first cluster and its size. The FAT value 4000 is
// below the bad marker 0xFF7, so it counts as a link, one past the last cluster, 314. CROSS.TXT,
// led into cluster 11, shares 11 and 12 with DISK1.ARC; both files are refused, each named first
// in its own message. INNER.TXT is intact itself but cannot be reached through a damaged SUB.
TEST(FatVolume, RefusesADamagedFileAndReadsTheOthers) {
  struct Case {
    const char* what;
    std::function<void(FatBuilder&)> damage;
    std::vector<std::string> path;
    const char* error;
  };
  // DISK1.ARC in clusters 10 to 12, SUB\INNER.TXT in 31 below SUB in 30.
  const Case cases[] = {
      {"a chain that loops",
       [](FatBuilder& b) { b.set_fat(12, 10); },
       {"DISK1.ARC"},
       "the cluster chain of DISK1.ARC loops back to cluster 10"},
      {"a chain that leaves the volume",
       [](FatBuilder& b) { b.set_fat(11, 4000); },
       {"DISK1.ARC"},
       "the cluster chain of DISK1.ARC runs to cluster 4000, outside"},
      {"a first cluster outside the volume",
       [](FatBuilder& b) { b.put16(b.root_offset() + 26, 1); },
       {"DISK1.ARC"},
       "runs to cluster 1, outside the volume's clusters 2 to 314"},
      {"a chain into a free cluster",
       [](FatBuilder& b) { b.set_fat(11, 0); },
       {"DISK1.ARC"},
       "runs into cluster 11, which the FAT marks free"},
      {"a chain into a bad cluster",
       [](FatBuilder& b) { b.set_fat(11, 0xFF7); },
       {"DISK1.ARC"},
       "runs into cluster 11, which the FAT marks bad"},
      {"a file larger than its chain",
       [](FatBuilder& b) { b.put32(b.root_offset() + 28, 5000); },
       {"DISK1.ARC"},
       "DISK1.ARC claims 5000 bytes, more than its chain of 3 clusters of 512 bytes"},
      {"cross-linked clusters",
       [](FatBuilder& b) { b.set_fat(20, 11); },
       {"DISK1.ARC"},
       "DISK1.ARC and CROSS.TXT share cluster 11 (cross-linked)"},
      {"cross-linked clusters, the other file",
       [](FatBuilder& b) { b.set_fat(20, 11); },
       {"CROSS.TXT"},
       "CROSS.TXT and DISK1.ARC share cluster 11 (cross-linked)"},
      {"a directory whose chain loops",
       [](FatBuilder& b) { b.set_fat(30, 30); },
       {"SUB", "INNER.TXT"},
       "the cluster chain of SUB loops back to cluster 30"},
      {"a directory with no cluster",
       [](FatBuilder& b) { b.put16(b.root_offset() + 2 * 32 + 26, 0); },
       {"SUB", "INNER.TXT"},
       "the directory SUB has no cluster"},
  };
  for (const Case& c : cases) {
    FatBuilder builder;
    builder.file(0, "DISK1   ARC", 10, pattern(1300, 'd'));
    builder.file(1, "CROSS   TXT", 20, pattern(300, 'c'));
    builder.root_entry(2, "SUB        ", 0x10, 30, 0);
    builder.chain(30, 1);
    builder.entry(builder.cluster_offset(30), "INNER   TXT", 0x20, 31, 3);
    builder.chain(31, 1);
    builder.file(3, "GOOD    TXT", 40, pattern(700, 'g'));
    c.damage(builder);
    std::string error;
    std::unique_ptr<FatVolume> volume = open_volume(builder, &error);
    ASSERT_TRUE(volume) << c.what << ": " << error;
    ImageFile file;
    EXPECT_EQ(volume->find_file(c.path, &file, &error), ImageLookup::kDamaged) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // GOOD.TXT lies in clusters 40 and 41, which none of the cases touch, so it must stay readable
    // beside the damage.
    ASSERT_EQ(volume->find_file({"GOOD.TXT"}, &file, &error), ImageLookup::kFound) << c.what;
    EXPECT_EQ(read_whole(*volume, file), pattern(700, 'g')) << c.what;
  }
}

TEST(FatVolume, SurveysAHostileVolumeInBoundedWork) {
  // Every cluster leads to the next and the last back to the first, and each
  // of 64 root entries claims the whole volume from another cluster.
  FatBuilder builder;
  for (uint32_t cluster = 2; cluster < 316; ++cluster) {
    builder.set_fat(cluster, cluster + 1 < 316 ? cluster + 1 : 2);
  }
  for (uint32_t i = 0; i < 64; ++i) {
    // Three-digit numbers keep each name at eleven characters. Odd slots are directories, and the
    // first clusters run from 2 to 254, so the chains overlap. The size, one byte short of 4 GB,
    // would expose a reader that reserves memory by what an entry claims.
    builder.root_entry(i, "F" + std::to_string(100 + i) + "    TXT", i % 2 ? 0x10 : 0x20, 2 + i * 4,
                       0xFFFFFFFF);
  }
  auto source = builder.source();
  std::string error;
  std::unique_ptr<FatVolume> volume = FatVolume::open(source, &error);
  ASSERT_TRUE(volume) << error;
  // Reading the overlapping chains of 32 directories cluster by cluster could take thousands of
  // reads; the limit shows that the work does not grow with entries times clusters.
  EXPECT_LT(source->reads, 200);
  std::vector<ImageEntry> entries;
  // The root of these volumes has a region of its own, not a cluster chain, so it can be listed
  // though its entries are all damaged.
  ASSERT_EQ(volume->list({}, &entries, &error), ImageLookup::kFound);
  for (const ImageEntry& entry : entries) {
    ImageFile file;
    // find_file() reports a directory as missing, so the directories are checked through list()
    // instead.
    if (!entry.is_directory()) {
      EXPECT_EQ(volume->find_file({entry.name}, &file, &error), ImageLookup::kDamaged);
    } else {
      std::vector<ImageEntry> inner;
      EXPECT_EQ(volume->list({entry.name}, &inner, &error), ImageLookup::kDamaged);
    }
  }
}

}  // namespace
}  // namespace prtupg
