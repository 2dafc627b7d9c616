#include "member_writer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "test_encoders.h"

namespace pkxarc {
namespace {

// Runs each test inside a fresh temporary directory.
class MemberWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    std::string dir_template = ::testing::TempDir() + "pkxarc-writer-XXXXXX";
    ASSERT_NE(::mkdtemp(dir_template.data()), nullptr);
    dir_ = dir_template;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static std::set<std::string> entries() {
    std::set<std::string> names;
    DIR* dir = ::opendir(".");
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.insert(name);
      }
    }
    ::closedir(dir);
    return names;
  }
  static void put(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  static std::string get(const std::string& name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static Status write_member(const std::string& name, const std::string& text,
                             const std::time_t* mtime) {
    MemberWriter writer;
    if (const Status status = writer.open(); status != Status::ok) {
      return status;
    }
    if (const Status status = writer.write(test::to_bytes(text)); status != Status::ok) {
      return status;
    }
    return writer.commit(name, mtime);
  }

  std::string old_cwd_;
  std::string dir_;
};

TEST_F(MemberWriterTest, WritesContentTimeAndModeLeavingNoTemporary) {
  const std::string big(200000, 'q');  // more than the write buffer
  const std::time_t mtime = 1735732800;
  const mode_t mask = ::umask(022);
  ASSERT_EQ(write_member("PRINTER.MFG", big, &mtime), Status::ok);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat("PRINTER.MFG", &info), 0);  // before reading it touches the access time
  EXPECT_EQ(info.st_mtime, mtime);
  EXPECT_EQ(info.st_atime, mtime);
  EXPECT_EQ(info.st_mode & 0777, 0644U);
  EXPECT_EQ(entries(), std::set<std::string>{"PRINTER.MFG"});
  EXPECT_EQ(get("PRINTER.MFG"), big);
}

TEST_F(MemberWriterTest, ReplacesEveryOtherCaseSpelling) {
  put("printer.mfg", "old lower");
  put("Printer.Mfg", "old mixed");
  put("PRINTER.MFG", "old upper");
  put("PRINTER.MF", "unrelated");
  ASSERT_EQ(write_member("PRINTER.MFG", "new", nullptr), Status::ok);
  EXPECT_EQ(entries(), (std::set<std::string>{"PRINTER.MFG", "PRINTER.MF"}));
  EXPECT_EQ(get("PRINTER.MFG"), "new");
}

TEST_F(MemberWriterTest, ReplacesSymbolicLinksInsteadOfFollowingThem) {
  put("outside.txt", "keep me");
  ASSERT_EQ(::symlink("outside.txt", "LINK.TXT"), 0);
  ASSERT_EQ(::symlink("outside.txt", "other.txt"), 0);
  ASSERT_EQ(write_member("LINK.TXT", "new", nullptr), Status::ok);
  ASSERT_EQ(write_member("OTHER.TXT", "new too", nullptr), Status::ok);
  struct stat info {};
  ASSERT_EQ(::lstat("LINK.TXT", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(get("outside.txt"), "keep me");
  EXPECT_EQ(entries(), (std::set<std::string>{"LINK.TXT", "OTHER.TXT", "outside.txt"}));
}

TEST_F(MemberWriterTest, AbandonedOrFailedMembersLeaveNothing) {
  put("KEEP.TXT", "original");
  {
    MemberWriter writer;
    ASSERT_EQ(writer.open(), Status::ok);
    ASSERT_EQ(writer.write(test::to_bytes("partial")), Status::ok);
    writer.abandon();
  }
  {
    MemberWriter writer;  // dropped without commit
    ASSERT_EQ(writer.open(), Status::ok);
    ASSERT_EQ(writer.write(test::to_bytes("partial")), Status::ok);
  }
  ASSERT_EQ(::mkdir("ADIR", 0755), 0);
  EXPECT_EQ(write_member("ADIR", "cannot replace a directory", nullptr), Status::io_error);
  EXPECT_EQ(entries(), (std::set<std::string>{"KEEP.TXT", "ADIR"}));
  EXPECT_EQ(get("KEEP.TXT"), "original");
}

TEST_F(MemberWriterTest, OtherCaseDirectoryIsAnError) {
  ASSERT_EQ(::mkdir("data.txt", 0755), 0);
  EXPECT_EQ(write_member("DATA.TXT", "x", nullptr), Status::io_error);
  EXPECT_EQ(get("DATA.TXT"), "x");  // written, but the name is not unique
}

}  // namespace
}  // namespace pkxarc
