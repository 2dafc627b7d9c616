#include "platform/posix/posix_temporary_pool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/posix_testing.h"

namespace prtupg {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;

// Waits, for a while, until the pool has files ready.
bool files_ready(TemporaryPool& pool) {
  for (int i = 0; i < 1000 && pool.ready() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pool.ready() > 0;
}

// The first take finds nothing and has files made; later ones get empty,
// writable files of the folder; what is not taken goes when the pool is
// cleared or moves to another folder.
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
  EXPECT_EQ(write(file.fd, "x", 1), 1);
  struct stat info;
  ASSERT_EQ(fstat(file.fd, &info), 0);
  EXPECT_EQ(info.st_size, 1);
  close(file.fd);
  unlink(file.path.c_str());

  // Another folder: the files of the first go, and files are made there.
  EXPECT_FALSE(pool.take(scratch / "D", &file));
  EXPECT_TRUE(folder_names(scratch / "C").empty());
  ASSERT_TRUE(files_ready(pool));
  EXPECT_FALSE(folder_names(scratch / "D").empty());
  pool.clear();
  EXPECT_TRUE(folder_names(scratch / "D").empty());
}

// A file given back (as a trial write leaves it, emptied) is the next one
// taken; one given back for another folder is removed.
TEST(TemporaryPoolTest, AFileGivenBackIsTakenNext) {
  testing::ScratchDirectory scratch;
  fs::create_directories(scratch / "C");
  TemporaryPool pool;
  ReadyTemporary file;
  EXPECT_FALSE(pool.take(scratch / "C", &file));
  ASSERT_TRUE(files_ready(pool));
  ASSERT_TRUE(pool.take(scratch / "C", &file));
  std::string path = file.path;
  pool.give_back(scratch / "C", file);
  ReadyTemporary again;
  ASSERT_TRUE(pool.take(scratch / "C", &again));
  EXPECT_EQ(again.path, path);
  EXPECT_EQ(again.fd, file.fd);

  pool.give_back(scratch / "D", again);
  EXPECT_FALSE(fs::exists(path));
  pool.clear();
  EXPECT_TRUE(folder_names(scratch / "C").empty());
}

}  // namespace
}  // namespace prtupg
