#include "platform/posix/posix_temporary_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/posix/posix_cleanup.h"
#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::write_file;

// Waits, for a while, until the pool has files ready.
bool files_ready(TemporaryPool& pool) {
  for (int i = 0; i < 1000 && pool.ready() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pool.ready() > 0;
}

// The first take finds nothing and has files made; later ones get empty,
// writable files of the folder, a file given back first; what is not taken
// goes when the pool is cleared or moves to another folder.
TEST(TemporaryPoolTest, MakesFilesAheadAndRemovesThoseNotTaken) {
  testing::ScratchDirectory scratch;
  fs::create_directories(scratch / "C");
  fs::create_directories(scratch / "D");
  TemporaryPool pool;
  ReadyTemporary file;
  EXPECT_FALSE(pool.take(scratch / "C", &file));
  ASSERT_TRUE(files_ready(pool));
  ASSERT_TRUE(pool.take(scratch / "C", &file));
  EXPECT_EQ(fs::path(file.path).parent_path(), fs::path(scratch / "C"));
  EXPECT_TRUE(fs::path(file.path).filename().string().starts_with(".prtupg-"));
  ReadyTemporary given = file;
  pool.give_back(scratch / "C", given);
  ASSERT_TRUE(pool.take(scratch / "C", &file));
  EXPECT_EQ(file.path, given.path);
  EXPECT_EQ(write(file.fd, "x", 1), 1);
  struct stat info;
  ASSERT_EQ(fstat(file.fd, &info), 0);
  EXPECT_EQ(info.st_size, 1);
  close(file.fd);
  unlink(file.path.c_str());

  // Another folder: the files of the first go, and files are made there;
  // one given back for the first is removed.
  EXPECT_FALSE(pool.take(scratch / "D", &file));
  EXPECT_TRUE(folder_names(scratch / "C").empty());
  write_file(scratch / "C/.prtupg-given", "");
  pool.give_back(scratch / "C", {open((scratch / "C/.prtupg-given").c_str(), O_RDWR),
                                 scratch / "C/.prtupg-given", -1, 0644});
  EXPECT_TRUE(folder_names(scratch / "C").empty());
  ASSERT_TRUE(files_ready(pool));
  EXPECT_FALSE(folder_names(scratch / "D").empty());
  pool.clear();
  EXPECT_TRUE(folder_names(scratch / "D").empty());
}

// A run takes many rounds of files: the maker is woken again each time the
// pool runs low, and every file taken is a new one of its own.
TEST(TemporaryPoolTest, KeepsMakingFilesRoundAfterRound) {
  testing::ScratchDirectory scratch;
  fs::create_directories(scratch / "C");
  TemporaryPool pool;
  std::set<std::string> taken;
  for (int i = 0; i < 300; ++i) {
    ReadyTemporary file;
    if (!pool.take(scratch / "C", &file)) {
      ASSERT_TRUE(files_ready(pool)) << "no file made for take " << i;
      ASSERT_TRUE(pool.take(scratch / "C", &file));
    }
    EXPECT_TRUE(taken.insert(file.path).second) << file.path;
    close(file.fd);
    unlink(file.path.c_str());
    unregister_temporary(file.slot);
  }
  pool.clear();
  EXPECT_TRUE(folder_names(scratch / "C").empty());
}

}  // namespace
}  // namespace prtupg
