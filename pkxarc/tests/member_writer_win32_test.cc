// The Windows member writer, in a fresh folder of its own per test.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "member_writer.h"
#include "test_encoders.h"

namespace pkxarc {
namespace {

namespace fs = std::filesystem;

class MemberWriterWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("pkxarc-writer-" + std::to_string(GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static void put(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::string get(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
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

  fs::path old_cwd_;
  fs::path dir_;
};

TEST_F(MemberWriterWin32Test, WritesContentAndTimeLeavingNoTemporary) {
  const std::string big(200000, 'q');  // more than the write buffer
  const std::time_t mtime = 1735732800;
  ASSERT_EQ(write_member("PRINTER.MFG", big, &mtime), Status::ok);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(L"PRINTER.MFG", GetFileExInfoStandard, &data));
  ULARGE_INTEGER written;
  written.LowPart = data.ftLastWriteTime.dwLowDateTime;
  written.HighPart = data.ftLastWriteTime.dwHighDateTime;
  EXPECT_EQ(static_cast<long long>(written.QuadPart / 10000000u) - 11644473600LL, mtime);
  EXPECT_EQ(entries(), std::set<std::string>{"PRINTER.MFG"});
  EXPECT_EQ(get("PRINTER.MFG"), big);
}

// The replaced file takes its name in capitals whatever the spelling of the
// one it replaces, which the file system may keep (Wine on a POSIX file
// system does), also when that one is read-only or held open.
TEST_F(MemberWriterWin32Test, ReplacesTheFileOfTheNameWhateverItsCaseInCapitals) {
  struct Case {
    const char* what;
    const char* existing;
    DWORD attributes;
    bool held_open;
  };
  const Case cases[] = {
      {"lower case", "printer.mfg", FILE_ATTRIBUTE_NORMAL, false},
      {"mixed case, read-only", "Printer.Mfg", FILE_ATTRIBUTE_READONLY, false},
      {"lower case, held open", "printer.mfg", FILE_ATTRIBUTE_NORMAL, true},
      {"capitals", "PRINTER.MFG", FILE_ATTRIBUTE_NORMAL, false},
  };
  for (const Case& c : cases) {
    for (const char* name : {"printer.mfg", "PRINTER.MF"}) {
      SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(name);
    }
    put(c.existing, "old");
    SetFileAttributesA(c.existing, c.attributes);
    put("PRINTER.MF", "unrelated");
    HANDLE holder = c.held_open
                        ? CreateFileA(c.existing, GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr)
                        : INVALID_HANDLE_VALUE;
    EXPECT_EQ(write_member("PRINTER.MFG", "new", nullptr), Status::ok) << c.what;
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(entries(), (std::set<std::string>{"PRINTER.MFG", "PRINTER.MF"})) << c.what;
    EXPECT_EQ(get("PRINTER.MFG"), "new") << c.what;
    EXPECT_EQ(get("PRINTER.MF"), "unrelated") << c.what;
  }
}

TEST_F(MemberWriterWin32Test, NamesInCodePage437) {
  // 0x82 is e acute, 0x9B the cent sign.
  ASSERT_EQ(write_member("CAF\x82.\x9B", "bytes", nullptr), Status::ok);
  EXPECT_EQ(get(fs::path(L"CAF\u00E9.\u00A2")), "bytes");
}

TEST_F(MemberWriterWin32Test, AbandonedOrFailedMembersLeaveNothing) {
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
  fs::create_directory("ADIR");
  EXPECT_EQ(write_member("ADIR", "cannot replace a directory", nullptr), Status::io_error);
  EXPECT_EQ(entries(), (std::set<std::string>{"KEEP.TXT", "ADIR"}));
  EXPECT_EQ(get("KEEP.TXT"), "original");
}

}  // namespace
}  // namespace pkxarc
