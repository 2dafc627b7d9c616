#include "platform/win32/win32_child.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include "support/win32_testing.h"

#ifndef PKXARC_BINARY
#define PKXARC_BINARY "pkxarc.exe"
#endif

namespace prtupg {
namespace {

using testing::ScratchDirectory;
using testing::TestPlatform;
using testing::write_file;

std::wstring pkxarc_binary() {
  std::string path = PKXARC_BINARY;
  return std::wstring(path.begin(), path.end());
}

TEST(Win32Child, SearchesThePathForComThenExeButNeverTheCurrentDirectory) {
  ScratchDirectory scratch;
  for (const wchar_t* name : {L"cwd\\PKXARC.EXE", L"one\\pkxarc", L"two\\PKXARC.EXE",
                              L"two\\pkxarc.com", L"three\\pkxarc.exe"}) {
    write_file(scratch / name, "");
  }
  std::filesystem::create_directories(scratch / L"dir\\PKXARC.EXE");
  std::filesystem::current_path(scratch / L"cwd");
  struct Case {
    std::wstring path;
    std::optional<std::wstring> found;
  };
  const Case cases[] = {
      {L"", std::nullopt},
      {L".;cwd;" + (scratch / L"one"), std::nullopt},  // relative entries, a bare name
      {scratch / L"dir" + L";" + scratch / L"three", scratch / L"three\\PKXARC.EXE"},
      {L";\"" + scratch / L"two" + L"\";" + scratch / L"three", scratch / L"two\\PKXARC.COM"},
  };
  for (const Case& c : cases) {
    std::optional<std::wstring> found = find_on_path(c.path, "PKXARC");
    EXPECT_EQ(found.has_value(), c.found.has_value());
    if (found && c.found) {
      EXPECT_TRUE(same_host_path(*found, *c.found));
    }
  }
  EXPECT_EQ(find_on_path(scratch.path(), "cwd\\PKXARC"), std::nullopt);
}

TEST(Win32Child, QuotesArgumentsAsTheRuntimeSplitsThem) {
  const std::vector<std::wstring> argv = {L"pkxarc.exe", L"-r",         L"C:\\With Space\\A.ARC",
                                          L"",           L"say \"hi\"", L"end\\\\",
                                          L"tail\\ x\\"};
  int count = 0;
  LPWSTR* parsed = CommandLineToArgvW(command_line(argv).c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(count, static_cast<int>(argv.size()));
  for (int i = 0; i < count; ++i) EXPECT_EQ(parsed[i], argv[static_cast<size_t>(i)]);
  LocalFree(parsed);
}

TEST(Win32Child, RunsInTheFolderWithItsOutputSilencedAndGivesTheStatus) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"work");
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 1 << 16));
  SetHandleInformation(writer, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  // --help prints the usage on standard output; without an archive the
  // extractor exits with 1.
  ChildOutcome outcome =
      run_host_program(pkxarc_binary(), {L"pkxarc.exe", L"--help"}, scratch / L"work", writer);
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 0);
  DWORD available = 0;
  ASSERT_TRUE(PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_GT(available, 0u);  // its output went where it was sent
  CloseHandle(reader);
  CloseHandle(writer);
  UniqueHandle silenced = open_null_device();
  outcome = run_host_program(pkxarc_binary(), {L"pkxarc.exe"}, scratch / L"work", silenced.get());
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 1);

  UniqueHandle null_device = open_null_device();
  ASSERT_TRUE(null_device.valid());
  outcome = run_host_program(scratch / L"missing.exe", {L"missing.exe"}, scratch.path(),
                             null_device.get());
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
}

TEST(Win32Child, PlatformRunsTheExtractorOnAnArchiveInTheCurrentDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch / L"C\\QUILLDIR");
  std::filesystem::create_directories(scratch / L"bin");
  ASSERT_TRUE(CopyFileW(pkxarc_binary().c_str(), (scratch / L"bin\\PKXARC.EXE").c_str(), FALSE));
  // An archive of one stored member, FILE.TXT holding "hi\n".
  const unsigned char archive[] = {0x1A, 0x02, 'F',  'I',  'L', 'E', '.', 'T',
                                   'X',  'T',  0,    0,    0,   0,   0,  // method 2, name
                                   3,    0,    0,    0,                  // stored size
                                   0x21, 0x00, 0x00, 0x60,               // 1980-01-01 12:00
                                   0x2F, 0x8B,                           // CRC-16
                                   3,    0,    0,    0,                  // original size
                                   'h',  'i',  '\n', 0x1A, 0x00};
  write_file(scratch / L"C\\DISK1.ARC",
             std::string(reinterpret_cast<const char*>(archive), sizeof archive));
  Win32Setup setup;
  setup.path = L"bin;" + (scratch / L"bin");
  TestPlatform platform(std::move(setup));
  ASSERT_TRUE(platform->select_drive(2));
  ASSERT_TRUE(platform->change_directory("C:\\QUILLDIR"));
  ChildOutcome outcome =
      platform->run_silenced("pkxarc", {{"pkxarc.exe"}, {"-r"}, {"C:\\DISK1.ARC", true}, {"*.*"}});
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(testing::read_file(scratch / L"C\\QUILLDIR\\FILE.TXT"), "hi\n");
  EXPECT_EQ(platform.transcript(), "");  // the extractor's messages are silenced
  outcome = platform->run_silenced("nothere", {{"nothere.exe"}});
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
}

}  // namespace
}  // namespace prtupg
