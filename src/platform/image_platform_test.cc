/*
 * Checks how DOS paths on drive A, backed by two diskette images held in memory, are read, refused
 * or copied out, while drive C goes to a fake platform below. The fixture builds both images and
 * puts the platform over them; the tests act through that platform and judge by its answers, the
 * host's maps and what the child hook receives. A test may replace an image's bytes at any time,
 * but once the platform has read an image, the new bytes count only after a key is read through
 * it.
 */
#include "platform/image_platform.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/stream_text.h"
#include "support/fake_platform.h"
#include "support/fat_builder.h"

namespace prtupg {
namespace {

// Image files by path, which a test may change; copies kept by name.
class FakeImageHost final : public ImageHost {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> copies;

  std::shared_ptr<ImageSource> open_image(const std::string& host_path,
                                          std::string* error) override {
    auto file = files.find(host_path);
    if (file == files.end()) {
      *error = "No such file or directory";
      return nullptr;
    }
    return std::make_shared<MemoryImageSource>(file->second);
  }
  std::unique_ptr<HostCopy> copy_out(std::string_view name, Stream& source,
                                     std::string* /*error*/) override {
    copies[std::string(name)] = read_rest(source);
    struct Copy final : HostCopy {
      std::string path;
      // Plain text, not a DOS path: the platform below must hand it to the child as it stands.
      ChildArgument argument() const override { return {path, false}; }
    };
    auto copy = std::make_unique<Copy>();
    copy->path = "/private/" + std::string(name);
    return copy;
  }
};

// Builds an image with the files in its root directory. Names are in the directory's padded form,
// eight characters and then three, without a dot: "DISK1   ARC" is DISK1.ARC.
std::string diskette(const std::vector<std::pair<std::string, std::string>>& files) {
  FatBuilder builder;
  uint32_t cluster = 2;
  for (size_t i = 0; i < files.size(); ++i) {
    builder.file(static_cast<uint32_t>(i), files[i].first, cluster, files[i].second);
    // Counts clusters of 512 bytes: a file of 9 bytes takes cluster 2 and the next starts at 3. A
    // size of exactly 512 skips one cluster more than it fills, so two files never share one.
    cluster += static_cast<uint32_t>(files[i].second.size() / 512 + 1);
  }
  return builder.bytes();
}

class ImagePlatformTest : public ::testing::Test {
 protected:
  ImagePlatformTest() {
    host.files["/d/DISK1.IMG"] = diskette({{"PRTUPG  001", "catalogue"}, {"README  TXT", "r"}});
    host.files["/d/DISK2.IMG"] = diskette({{"DISK1   ARC", "archive"}, {"README  TXT", "2"}});
    auto fake = std::make_unique<FakePlatform>();
    // Kept before the move below, so that tests can still reach the fake; valid only while the
    // platform lives.
    base = fake.get();
    base->add_drive('C');
    base->add_directory("C:\\QUILLDIR");
    // Drive 2 is C. The image drive cannot be current, so paths without a letter go to the fake.
    base->select_drive(2);
    base->change_directory("C:\\QUILLDIR");
    DriveSetup setup;
    // The order matters: README.TXT is on both images with different contents, which shows which
    // one was used.
    setup.images[0] = {"/d/DISK1.IMG", "/d/DISK2.IMG"};
    setup.origins[0] = "DOSDRIVE_A";
    platform = std::make_unique<ImagePlatform>(std::move(fake), host, setup);
  }

  // The whole contents, or nullopt when the open fails; the cause is then in last_error().
  std::optional<std::string> read(std::string_view path) {
    std::unique_ptr<Stream> stream = platform->open_file(path, OpenMode::kRead, FileMode::kBinary);
    if (!stream) return std::nullopt;
    return read_rest(*stream);
  }

  // Declared before the platform, which holds a reference to it, and so destroyed after it.
  FakeImageHost host;
  FakePlatform* base = nullptr;
  std::unique_ptr<ImagePlatform> platform;
};

TEST_F(ImagePlatformTest, FindsEachFileOnTheFirstImageThatHoldsIt) {
  EXPECT_EQ(read("A:PRTUPG.001"), "catalogue");
  EXPECT_EQ(read("A:\\DISK1.ARC"), "archive");
  EXPECT_EQ(read("a:readme.txt"), "r");
  EXPECT_EQ(read("A:NONE.TXT"), std::nullopt);
  // Both images were searched, but the path reported is that of the first.
  EXPECT_EQ(platform->last_error().describe(),
            "open /d/DISK1.IMG: NONE.TXT: no such file on any of its 2 disk images");
  // The lists of both images are merged and sorted, and README.TXT appears once.
  EXPECT_EQ(platform->find_files("A:*.*"),
            (std::vector<std::string>{"DISK1.ARC", "PRTUPG.001", "README.TXT"}));
  EXPECT_EQ(platform->find_files("A:\\*.TXT"), std::vector<std::string>{"README.TXT"});
  // The other drives are the platform's below.
  base->put_file("C:\\QUILLDIR\\X.DRV", "x");
  EXPECT_EQ(read("X.DRV"), "x");
  EXPECT_EQ(platform->find_files("*.DRV"), std::vector<std::string>{"X.DRV"});
  DriveMapping mapping = platform->drive_mapping(0);
  EXPECT_EQ(mapping.describe(),
            "drive A: is the disk images /d/DISK1.IMG, /d/DISK2.IMG (DOSDRIVE_A)");
  EXPECT_EQ(mapping.images.size(), 2u);
}

TEST_F(ImagePlatformTest, NeverWritesToAnImage) {
  const std::string refused = "/d/DISK1.IMG: drive A: is a disk image, which is only read";
  EXPECT_FALSE(platform->open_file("A:PRTUPG.001", OpenMode::kReadUpdate, FileMode::kBinary));
  EXPECT_EQ(platform->last_error().describe(), "open " + refused);
  EXPECT_FALSE(platform->open_file("A:NEW.TXT", OpenMode::kWrite, FileMode::kBinary));
  EXPECT_FALSE(platform->create_replacement("A:PRTUPG.001"));
  EXPECT_FALSE(platform->rename_file("A:PRTUPG.001", "A:OTHER.001"));
  EXPECT_EQ(platform->last_error().describe(), "rename " + refused);
  EXPECT_FALSE(platform->rename_file("C:\\QUILLDIR\\X.DRV", "A:X.DRV"));
  EXPECT_FALSE(platform->remove_file("A:PRTUPG.001"));
  EXPECT_FALSE(platform->remove_file_after_commit("A:PRTUPG.001"));
  EXPECT_FALSE(platform->select_drive(0));
  EXPECT_EQ(platform->current_drive(), 2);
  std::unique_ptr<Stream> stream =
      platform->open_file("A:PRTUPG.001", OpenMode::kRead, FileMode::kBinary);
  ASSERT_TRUE(stream);
  // The open succeeds for reading; the stream itself refuses the write.
  EXPECT_FALSE(stream->write("x"));
  EXPECT_EQ(host.files["/d/DISK1.IMG"],
            diskette({{"PRTUPG  001", "catalogue"}, {"README  TXT", "r"}}));
}

TEST_F(ImagePlatformTest, ChangesTheCurrentDirectoryOfAnImageDrive) {
  FatBuilder builder;
  builder.root_entry(0, "SUB        ", 0x10, 2, 0);
  builder.chain(2, 1);
  // The folder's data is cluster 2, so INNER.TXT is entered there, with its 5 bytes in cluster 3.
  builder.entry(builder.cluster_offset(2), "INNER   TXT", 0x20, 3, 5);
  builder.chain(3, 1);
  builder.bytes().replace(builder.cluster_offset(3), 5, "inner");
  host.files["/d/DISK1.IMG"] = builder.bytes();
  // The second image has no SUB; one image that holds the directory is enough.
  EXPECT_TRUE(platform->change_directory("A:\\SUB"));
  EXPECT_EQ(platform->current_directory(0), "SUB");
  EXPECT_EQ(read("A:INNER.TXT"), "inner");
  EXPECT_EQ(platform->find_files("A:*.*"), std::vector<std::string>{"INNER.TXT"});
  EXPECT_FALSE(platform->change_directory("A:\\NONE"));
  // A failed change leaves the directory as it was.
  EXPECT_EQ(platform->current_directory(0), "SUB");
  EXPECT_EQ(platform->current_directory(2), "QUILLDIR");
}

TEST_F(ImagePlatformTest, GivesTheExtractorACopyOfAnArchiveOnAnImage) {
  std::vector<ChildArgument> seen;
  base->child = [&](FakePlatform&, const std::vector<ChildArgument>& argv) {
    seen = argv;
    return ChildOutcome{ChildOutcome::Kind::kExited, 0};
  };
  // Only the argument marked as a DOS path is replaced; "-r" and "*.*" keep their text and place.
  ChildOutcome outcome =
      platform->run_silenced("pkxarc", {{"pkxarc.exe"}, {"-r"}, {"A:DISK1.ARC", true}, {"*.*"}});
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].text, "/private/DISK1.ARC");
  EXPECT_FALSE(seen[2].is_dos_path);
  EXPECT_EQ(host.copies["DISK1.ARC"], "archive");
  // An archive that no image holds: the extractor is not started.
  seen.clear();
  outcome = platform->run_silenced("pkxarc", {{"pkxarc.exe"}, {"A:NONE.ARC", true}});
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ImagePlatformTest, TellsADamagedImageAndReadsItAfreshAfterAKey) {
  std::string good = host.files["/d/DISK1.IMG"];
  // Cuts the image inside its volume: 320 sectors of 512 bytes need 163840 bytes, and 4000 are
  // left.
  host.files["/d/DISK1.IMG"] = good.substr(0, 4000);
  // The first image cannot be read; the second still gives its files.
  EXPECT_EQ(read("A:DISK1.ARC"), "archive");
  // No readable image holds this file, so the damage is reported rather than a missing file.
  EXPECT_EQ(read("A:PRTUPG.001"), std::nullopt);
  EXPECT_EQ(platform->last_error().describe(),
            "open /d/DISK1.IMG: cut short: the volume needs 163840 bytes, the file holds 4000 (320 "
            "sectors of 512 bytes)");
  host.files["/d/DISK1.IMG"] = good;
  EXPECT_EQ(read("A:PRTUPG.001"), std::nullopt);  // known until a key
  base->type(" ");
  // The key must be read through this platform, not the base, for the images to be forgotten.
  platform->read_key(false);
  EXPECT_EQ(read("A:PRTUPG.001"), "catalogue");
}

}  // namespace
}  // namespace prtupg
