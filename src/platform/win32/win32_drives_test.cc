/*
 * Builds real folder trees in scratch directories and checks how drive letters map onto them, in
 * both directions. Each test hands the constructor its settings, working directory and mask of
 * real drives directly, so the mapping does not depend on the machine's environment variables. The
 * last test also follows the process's working directory as the current drive and its directory
 * change.
 */
#include "platform/win32/win32_drives.h"

#include <gtest/gtest.h>

#include <cwctype>

#include "platform/dos_names.h"
#include "platform/win32/win32_text.h"
#include "support/win32_testing.h"

namespace prtupg {
namespace {

using testing::ScratchDirectory;
using testing::write_file;

using Settings = std::array<std::optional<std::wstring>, kDriveCount>;

// Turns a capital letter into its drive index: 'A' is 0, 'Z' is 25.
int letter(char c) { return c - 'A'; }

TEST(Win32Drives, MapsSettingsFoldersAndRealDrives) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C");
  std::filesystem::create_directories(scratch / L"a");
  std::filesystem::create_directories(scratch / L"elsewhere\\dos");
  std::filesystem::create_directories(scratch / L"D");
  std::filesystem::create_directories(scratch / L"R");
  // F exists but is a plain file, so the probe for a folder must pass over it.
  write_file(scratch / L"F", "a file, not a folder");
  Settings settings;
  settings[static_cast<size_t>(letter('E'))] = L"elsewhere\\dos";  // relative
  settings[static_cast<size_t>(letter('D'))] = L"";                // set empty: not ready
  settings[static_cast<size_t>(letter('G'))] = scratch / L"missing";
  settings[static_cast<size_t>(letter('H'))] = scratch / L"C";  // absolute
  // Q (bit 16) has no folder in the scratch directory and R (bit 17) has one, which shows both
  // outcomes for a real drive.
  const DWORD real = (1u << letter('Q')) | (1u << letter('R'));
  Win32Drives drives(settings, scratch.path(), real);

  EXPECT_EQ(drives.root(letter('C')), scratch / L"C");
  // The folder is "a" while the probe tries "A" first, so the root's spelling may differ from the
  // folder's.
  EXPECT_TRUE(same_host_path(drives.root(letter('A')), scratch / L"a"));
  EXPECT_EQ(drives.root(letter('E')), scratch / L"elsewhere\\dos");
  EXPECT_EQ(drives.root(letter('H')), scratch / L"C");
  // The scratch directory does hold a folder D, but the empty setting rules it out.
  EXPECT_FALSE(drives.ready(letter('D')));  // its folder is not used
  EXPECT_FALSE(drives.ready(letter('F')));
  EXPECT_FALSE(drives.ready(letter('G')));
  EXPECT_EQ(drives.root(letter('Q')), L"Q:\\");         // a real drive
  EXPECT_EQ(drives.root(letter('R')), scratch / L"R");  // the folder comes first
  // The working directory lies on no drive: the highest letter nothing maps.
  EXPECT_EQ(drives.current(), letter('Z'));
  EXPECT_EQ(drives.root(letter('Z')), scratch.path());
  // Z's root is the working directory, yet a program lying there gets no DOS path.
  EXPECT_EQ(drives.dos_path_of(scratch / L"PRTUPG.EXE"), std::nullopt);
}

TEST(Win32Drives, TakesTheStartDirectoryFromTheWorkingDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR\\sub");
  std::filesystem::create_directories(scratch / L"C\\Long folder name");
  Settings settings;
  settings[static_cast<size_t>(letter('C'))] = scratch / L"C";
  {
    Win32Drives drives(settings, scratch / L"C\\QUILLDIR\\sub", 0);
    EXPECT_EQ(drives.current(), letter('C'));
    // The start directory was found inside C, so no spare letter is taken for it.
    EXPECT_FALSE(drives.ready(letter('Z')));
    EXPECT_EQ(drives.current_directory(letter('C')), "QUILLDIR\\SUB");
  }
  {
    // A folder without an 8.3 name is on no drive.
    Win32Drives drives(settings, scratch / L"C\\Long folder name", 0);
    // The name cannot be turned into DOS components, so the start directory falls to the spare
    // letter and C stays at its root.
    EXPECT_EQ(drives.current(), letter('Z'));
    EXPECT_EQ(drives.current_directory(letter('C')), "");
  }
}

TEST(Win32Drives, ARealDriveHoldsTheStartDirectoryButNoProgram) {
  ScratchDirectory scratch;
  write_file(scratch / L"PRTUPG.EXE", "");
  const std::wstring& path = scratch.path();
  // The scratch path starts with its drive letter, and only that drive's bit is set in the mask.
  int real = std::towupper(path[0]) - L'A';
  Win32Drives drives({}, path, 1u << real);
  // Skips the drive letter, colon and backslash, leaving the path below the root.
  std::optional<std::string> dos_path = wide_to_cp437(path.substr(3));
  if (dos_path && parse_dos_path(*dos_path)) {  // every folder on the way has an 8.3 name
    EXPECT_EQ(drives.current(), real);
    EXPECT_EQ(drives.current_directory(real), dos_upper(*dos_path));
  }
  // This stands outside the condition because it holds wherever the scratch directory lies: a real
  // drive holds no programs, and any other letter is no better.
  EXPECT_EQ(drives.dos_path_of(scratch / L"PRTUPG.EXE"), std::nullopt);
}

TEST(Win32Drives, LocatesFilesAndFoldersWithinTheDrive) {
  ScratchDirectory scratch;
  write_file(scratch / L"C\\QUILLDIR\\printer.mfg", "x");
  write_file(scratch / L"C\\NOTDIR", "a file");
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR\\FOLDER");
  // No settings are given, so C comes from the folder in the scratch directory.
  Win32Drives drives({}, scratch.path(), 0);

  std::optional<HostEntry> entry = drives.locate("C:\\QUILLDIR\\PRINTER.MFG");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->folder, scratch / L"C\\QUILLDIR");
  EXPECT_EQ(entry->dos_name, "PRINTER.MFG");
  EXPECT_TRUE(entry->exists());  // whatever its case
  EXPECT_FALSE(entry->is_folder());
  // A small drive letter and small names are accepted. The file does not exist, but its folder
  // does, so an entry comes back all the same.
  entry = drives.locate("c:\\quilldir\\new.drv");
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->exists());
  EXPECT_EQ(entry->path(), scratch / L"C\\QUILLDIR\\NEW.DRV");  // a new name in capitals
  EXPECT_TRUE(drives.locate("C:\\QUILLDIR\\FOLDER")->is_folder());

  EXPECT_FALSE(drives.locate("C:\\MISSING\\X.DRV"));  // a folder on the way is missing
  EXPECT_FALSE(drives.locate("C:\\NOTDIR\\X.DRV"));   // or no folder
  EXPECT_FALSE(drives.locate("C:\\"));                // a root is no file
  EXPECT_FALSE(drives.locate("B:\\X.DRV"));           // not ready
  // The name has 12 characters before the dot, more than the 8 that DOS allows.
  EXPECT_FALSE(drives.locate("C:\\LONGFILENAME.DRV"));
  // ".." stops at the drive's root.
  EXPECT_EQ(drives.locate("C:\\..\\..\\QUILLDIR\\PRINTER.MFG")->folder, scratch / L"C\\QUILLDIR");
  // The file's name is in small letters on the host; the DOS path comes back in capitals.
  EXPECT_EQ(drives.dos_path_of(scratch / L"C\\QUILLDIR\\printer.mfg"), "C:\\QUILLDIR\\PRINTER.MFG");
  EXPECT_EQ(drives.dos_path_of(scratch / L"elsewhere"), std::nullopt);
}

TEST(Win32Drives, ChangesDirectoriesAndTheWorkingDirectoryFollows) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR");
  std::filesystem::create_directories(scratch / L"A");
  Win32Drives drives({}, scratch.path(), 0);
  // The start directory lies on Z, so this only records C's directory; the process's working
  // directory moves when C is selected.
  EXPECT_TRUE(drives.change_directory("C:\\QUILLDIR"));  // C is not current
  EXPECT_EQ(working_host_directory(), scratch.path());
  EXPECT_TRUE(drives.select(letter('C')));
  EXPECT_TRUE(same_host_path(working_host_directory(), scratch / L"C\\QUILLDIR"));
  EXPECT_EQ(drives.current_directory(letter('C')), "QUILLDIR");
  // A failed change must leave the recorded directory as it was.
  EXPECT_FALSE(drives.change_directory("C:\\NOWHERE"));
  EXPECT_EQ(drives.current_directory(letter('C')), "QUILLDIR");
  // With no drive letter the path applies to the current drive, by now C, and goes from QUILLDIR
  // to its root.
  EXPECT_TRUE(drives.change_directory(".."));
  EXPECT_TRUE(same_host_path(working_host_directory(), scratch / L"C"));
  // B has no folder, so selecting it is refused; A can still be selected afterwards.
  EXPECT_FALSE(drives.select(letter('B')));
  EXPECT_TRUE(drives.select(letter('A')));
  EXPECT_TRUE(same_host_path(working_host_directory(), scratch / L"A"));
}

}  // namespace
}  // namespace prtupg
