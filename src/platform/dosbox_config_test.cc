#include "platform/dosbox_config.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/drive_setup.h"

namespace prtupg {
namespace {

TEST(DosboxConfig, ReadsTheMountsOfTheAutoexecSection) {
  DosboxConfig config = parse_dosbox_config(
      "[sdl]\n"
      "mount z /not/autoexec\n"
      "[AUTOEXEC]\r\n"
      "# a comment\n"
      "@echo off\n"
      "MOUNT C ~/dos/c -freesize 1024\n"
      "mount d: \"/my dos/d\" -t dir -label WORK\n"
      "imgmount a \"/disks/disk 1.img\" ~/DISK2.IMG -t floppy -fs fat\n"
      "imgmount b C:\\disks\\B.IMG -t FLOPPY -ro\n"
      "mount c /again\n"
      "c:\n"
      "cd quill\n"
      "quill\n"
      "[render]\n"
      "mount e /after\n",
      "/home/u");
  ASSERT_EQ(config.mounts.size(), 4u);
  EXPECT_EQ(config.mounts[0].drive, 2);
  EXPECT_FALSE(config.mounts[0].images);
  EXPECT_EQ(config.mounts[0].paths, std::vector<std::string>{"/home/u/dos/c"});
  EXPECT_EQ(config.mounts[0].line, 6);
  EXPECT_EQ(config.mounts[1].paths, std::vector<std::string>{"/my dos/d"});
  EXPECT_TRUE(config.mounts[2].images);
  EXPECT_EQ(config.mounts[2].drive, 0);
  EXPECT_EQ(config.mounts[2].paths,
            (std::vector<std::string>{"/disks/disk 1.img", "/home/u/DISK2.IMG"}));
  EXPECT_EQ(config.mounts[3].paths, std::vector<std::string>{"C:\\disks\\B.IMG"});
  EXPECT_EQ(config.passed_over, (std::vector<std::string>{
                                    "10: mount c /again (drive C: is mapped already)",
                                    "13: quill (not a drive mapping)",
                                }));
}

TEST(DosboxConfig, PassesOverTheLinesItCannotUseAndSaysWhy) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"imgmount c hdd.img -t hdd", "only diskette images (-t floppy) are read"},
      {"imgmount a disk.img", "only diskette images (-t floppy) are read"},
      {"imgmount d cd.iso -t iso", "only diskette images (-t floppy) are read"},
      {"imgmount a -t floppy", "a drive and one or more images are needed"},
      {"mount c", "a drive and one folder are needed"},
      {"mount c /a /b", "a drive and one folder are needed"},
      {"mount cc /a", "not a drive letter: cc"},
      {"mount -u c", "unmounting is not followed"},
      {"mount c /a -t overlay", "an overlay is not followed"},
      {"mount c /a -label", "-label needs a value"},
      {"mount c /a -bogus", "unknown option -bogus"},
      {"mount c \"/a", "a quote is not closed"},
      {"keyb gr", "not a drive mapping"},
  };
  for (const Case& c : cases) {
    DosboxConfig config = parse_dosbox_config(std::string("[autoexec]\n") + c.line + "\n", "/h");
    EXPECT_TRUE(config.mounts.empty()) << c.line;
    ASSERT_EQ(config.passed_over.size(), 1u) << c.line;
    EXPECT_EQ(config.passed_over[0], std::string("2: ") + c.line + " (" + c.why + ")");
  }
}

// A host of the folders and files named.
HostPaths host_of(std::set<std::string> folders, std::set<std::string> files, char separator) {
  HostPaths host;
  host.is_folder = [folders](const std::string& path) { return folders.contains(path); };
  host.is_file = [files](const std::string& path) { return files.contains(path); };
  host.absolute = [](const std::string& path) { return path[0] == '/' ? path : "/work/" + path; };
  host.list_separator = separator;
  return host;
}

TEST(DriveSetup, TakesTheConfigurationFirstThenTheVariables) {
  std::array<std::optional<std::string>, kDriveCount> environment;
  environment[0] = "/env/a";                     // mapped by the configuration instead
  environment[1] = "b1.img:/disks/b2.img";       // two images
  environment[3] = "/env/d";                     // a folder
  environment[4] = "/disks/e.img:/missing.img";  // not every part a file: not ready
  environment[5] = "/odd:name";                  // a folder whose name holds the separator
  HostPaths host = host_of(
      {"/env/a", "/env/d", "/odd:name", "/dos/c"},
      {"/work/b1.img", "b1.img", "/disks/b2.img", "/disks/e.img", "/i/a1.img", "/i/a2.img"}, ':');
  DosboxConfig config = parse_dosbox_config(
      "[autoexec]\nmount c /dos/c\nimgmount a /i/a1.img /i/a2.img -t floppy\n", "/h");
  DriveSetup setup = set_up_drives(environment, &config, "box.conf", host);
  EXPECT_TRUE(setup.changes_drives());
  EXPECT_EQ(setup.images[0], (std::vector<std::string>{"/i/a1.img", "/i/a2.img"}));
  EXPECT_EQ(setup.settings[0], "");
  EXPECT_EQ(setup.origins[0], "imgmount a in box.conf:3");
  EXPECT_EQ(setup.images[1], (std::vector<std::string>{"/work/b1.img", "/disks/b2.img"}));
  EXPECT_EQ(setup.origins[1], "DOSDRIVE_B");
  EXPECT_EQ(setup.settings[2], "/dos/c");
  EXPECT_EQ(setup.origins[2], "mount c in box.conf:2");
  EXPECT_EQ(setup.unready_origins[2], "mount c /dos/c in box.conf:2: not a folder");
  EXPECT_EQ(setup.settings[3], "/env/d");
  EXPECT_TRUE(setup.images[3].empty());
  EXPECT_EQ(setup.settings[4], "/disks/e.img:/missing.img");
  EXPECT_TRUE(setup.images[4].empty());
  EXPECT_EQ(setup.settings[5], "/odd:name");
  EXPECT_TRUE(setup.reports.empty());

  // Without a configuration and an image, the host's own drives.
  std::array<std::optional<std::string>, kDriveCount> folders;
  folders[3] = "/env/d";
  EXPECT_FALSE(set_up_drives(folders, nullptr, "", host).changes_drives());
}

TEST(DriveSetup, RefusesAnImageForDriveC) {
  std::array<std::optional<std::string>, kDriveCount> environment;
  environment[2] = "c.img";
  DriveSetup setup = set_up_drives(environment, nullptr, "", host_of({}, {"c.img"}, ';'));
  EXPECT_TRUE(setup.images[2].empty());
  EXPECT_EQ(setup.settings[2], "");
  EXPECT_EQ(setup.unready_origins[2], "DOSDRIVE_C gives a disk image, which drive C: cannot be");
  EXPECT_EQ(setup.reports,
            std::vector<std::string>{"prtupg: drive C: stays a folder: the disk image /work/c.img "
                                     "(DOSDRIVE_C) is not used, since images are only read"});
}

}  // namespace
}  // namespace prtupg
