/*
 * Runs the platform against a scratch folder on the real file system, whose subfolders such as A
 * and C serve as the drives. The plain tests go through TestPlatform and compare both the calls'
 * results and the names and bytes left in the folder. The two death tests build a PosixPlatform in
 * a child process, because they end by exiting or by a signal, and the parent then judges the exit
 * status, the error output and the files. A platform maps its drives when it is made, so the
 * folders and the working directory have to be right before that.
 */
#include "platform/posix/posix_platform.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/posix/posix_cleanup.h"
#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

TEST(PosixPlatform, KnowsItsOwnPathWhenItLiesOnADrive) {
  // The version follows from the path: with a DOS path for the program the platform reports major
  // version 5, without one it reports 2.
  struct Case {
    const char* executable;  // below the scratch folder
    std::optional<std::string> path;
  };
  // The path comes out in DOS capitals. A file outside the drives, a name that does not fit 8.3
  // and a file that does not exist give no path, while a link from outside counts by the file it
  // points to, here A/prtupg.
  const Case cases[] = {
      {"A/prtupg", "A:\\PRTUPG"},          {"A/Bin/prtupg.exe", "A:\\BIN\\PRTUPG.EXE"},
      {"outside/prtupg", std::nullopt},    {"A/long_name_program", std::nullopt},
      {"link-to-A-program", "A:\\PRTUPG"}, {"missing", std::nullopt},
  };
  ScratchDirectory scratch;
  write_file(scratch / "A/prtupg", "");
  write_file(scratch / "A/Bin/prtupg.exe", "");
  write_file(scratch / "A/long_name_program", "");
  write_file(scratch / "outside/prtupg", "");
  fs::create_symlink(scratch / "A/prtupg", scratch / "link-to-A-program");
  for (const Case& c : cases) {
    PosixSetup setup;
    setup.executable = scratch / c.executable;
    // With -1 the platform gets neither a keyboard nor a screen, so the test's own descriptors
    // stay out of it.
    setup.input_fd = setup.output_fd = -1;
    TestPlatform platform(std::move(setup));
    EXPECT_EQ(platform->program_path(), c.path) << c.executable;
    EXPECT_EQ(platform->dos_major_version(), c.path ? 5 : 2) << c.executable;
  }
  // The working directory's own letter is no drive the program lies on.
  PosixSetup setup;
  setup.executable = scratch / "outside/prtupg";
  setup.input_fd = setup.output_fd = -1;
  // Entering the folder comes before the platform is made, since the working directory is read at
  // that point.
  fs::current_path(scratch / "outside");
  TestPlatform platform(std::move(setup));
  EXPECT_EQ(platform->program_path(), std::nullopt);
  EXPECT_EQ(platform->initial_free_memory(), 480000);
}

// The printed text has no line end, yet the expected output has one: leaving through exit_process
// finishes the open line. The console is put on standard error because that is the stream a death
// test matches.
TEST(PosixPlatformDeathTest, ExitWritesOutTheConsoleAndEndsWithTheStatus) {
  ScratchDirectory scratch;
  EXPECT_EXIT(
      {
        PosixSetup setup;
        setup.input_fd = -1;
        setup.output_fd = STDERR_FILENO;
        PosixPlatform platform(std::move(setup));
        platform.console_print("last words");
        platform.exit_process(3);
      },
      ::testing::ExitedWithCode(3), "last words\n");
}

// A terminating signal removes the file being written and the files that
// wait in the pending batch for their names; the files they were to
// replace stay as they were.
TEST(PosixPlatformDeathTest, SignalRemovesTheTemporaryFilesAndKillsBySignal) {
  // Without a pending batch there is just the file being written to remove; with one, the
  // committed files that still wait must go too.
  for (bool batch_pending : {false, true}) {
    ScratchDirectory scratch;
    write_file(scratch / "C/DRIVER.DRV", "old");
    EXPECT_EXIT(
        {
          install_exit_handlers();
          PosixSetup setup;
          setup.input_fd = setup.output_fd = -1;
          PosixPlatform platform(std::move(setup));
          platform.start_group_commit();
          if (batch_pending) {
            // A successful commit here does not yet touch DRIVER.DRV, because the group commit is
            // open. Status 1 marks a failed preparation, which the parent tells apart from death
            // by the signal.
            for (const char* name : {"C:\\DRIVER.DRV", "C:\\DRIVER.$$$"}) {
              auto replacement = platform.create_replacement(name);
              if (!replacement || !replacement->write("new") || !replacement->commit()) {
                std::exit(1);
              }
            }
            platform.remove_file_after_commit("C:\\DRIVER.DRV");
          }
          auto replacement = platform.create_replacement("C:\\DRIVER.DRV");
          size_t written = batch_pending ? 4 : 2;
          if (replacement == nullptr || folder_names(scratch / "C").size() != written) {
            std::exit(1);
          }
          if (!replacement->write("partial")) std::exit(1);
          raise(SIGTERM);
          std::exit(2);
        },
        ::testing::KilledBySignal(SIGTERM), "")
        << batch_pending;
    // The parent looks after the child is dead, so these names are what the signal handling left
    // behind.
    EXPECT_EQ(folder_names(scratch / "C"), std::vector<std::string>{"DRIVER.DRV"});
    EXPECT_EQ(testing::read_file(scratch / "C/DRIVER.DRV"), "old");
  }
}

TEST(PosixPlatform, ReplaceFileTakesTheTargetsPlaceAndNothingElse) {
  struct Case {
    std::vector<std::string> before;  // files in C besides NEW.DRV ("NEW.DRV" itself when listed)
    const char* from;
    bool replaced;
    std::vector<std::string> after;
    const char* target;  // the file that holds "new" afterwards, if any
  };
  // DOS sees one name where the host may hold several spellings, so New.Old and new.old both have
  // to give way to the single NEW.OLD. A leftover spelling would show up as an extra name in the
  // folder.
  const Case cases[] = {
      {{"NEW.DRV"}, "NEW.DRV", true, {"NEW.OLD"}, "NEW.OLD"},
      {{"NEW.DRV", "NEW.OLD"}, "NEW.DRV", true, {"NEW.OLD"}, "NEW.OLD"},
      {{"NEW.DRV", "new.old"}, "NEW.DRV", true, {"NEW.OLD"}, "NEW.OLD"},
      {{"NEW.DRV", "New.Old", "new.old"}, "NEW.DRV", true, {"NEW.OLD"}, "NEW.OLD"},
      {{"NEW.DRV", "NEW.OLD", "new.old"}, "NEW.DRV", true, {"NEW.OLD"}, "NEW.OLD"},
      // The source gone: the earlier copy is all there is, and it stays.
      {{"NEW.OLD"}, "NEW.DRV", false, {"NEW.OLD"}, nullptr},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    for (const std::string& name : c.before) {
      // The contents tell the files apart: "new" marks the source, so finding it under the
      // target's name proves a move and not a surviving earlier copy.
      write_file(scratch / ("C/" + name), name == "NEW.DRV" ? "new" : "earlier");
    }
    TestPlatform platform;
    EXPECT_EQ(platform->replace_file(std::string("C:\\") + c.from, "C:\\NEW.OLD"), c.replaced)
        << c.before.size();
    EXPECT_EQ(folder_names(scratch / "C"), c.after) << c.before.size();
    if (c.target != nullptr) {
      EXPECT_EQ(testing::read_file(scratch / (std::string("C/") + c.target)), "new");
    }
  }
  ScratchDirectory scratch;
  write_file(scratch / "C/NEW.DRV", "new");
  // A folder that bears the target's name must make the call fail and leave the source with its
  // bytes.
  fs::create_directories(scratch / "C/NEW.OLD");
  TestPlatform platform;
  EXPECT_FALSE(platform->replace_file("C:\\NEW.DRV", "C:\\NEW.OLD"));  // a folder is no file
  EXPECT_EQ(testing::read_file(scratch / "C/NEW.DRV"), "new");
}

// Both platforms live in this one process, so the lock has to hold between two holders and not
// merely between two processes.
TEST(PosixPlatform, LocksADirectoryAgainstASecondRunWithoutAFile) {
  ScratchDirectory scratch;
  write_file(scratch / "C/QUILLDIR/A.DRV", "driver");
  auto enter = [](TestPlatform& platform) {
    EXPECT_TRUE(platform->select_drive(2));
    EXPECT_TRUE(platform->change_directory("C:\\QUILLDIR"));
  };
  // Both made before either enters the folder: entering moves the
  // process's working directory, from which a platform maps its drives.
  auto first = std::make_unique<TestPlatform>();
  TestPlatform second;
  enter(*first);
  EXPECT_TRUE((*first)->lock_current_directory());
  enter(second);
  EXPECT_FALSE(second->lock_current_directory());
  EXPECT_TRUE(second->change_directory("C:\\"));
  EXPECT_TRUE(second->lock_current_directory());  // another folder is free
  // The folder still lists the driver alone, so the lock leaves no file that a killed run could
  // strand.
  EXPECT_EQ(folder_names(scratch / "C/QUILLDIR"), std::vector<std::string>{"A.DRV"});
  first.reset();  // the lock ends with its holder
  enter(second);
  EXPECT_TRUE(second->lock_current_directory());
}

}  // namespace
}  // namespace prtupg
