#include "platform/win32/win32_child.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_errors.h"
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

TEST(Win32Child, TakesAbsolutePathEntriesAndComBeforeExe) {
  ScratchDirectory scratch;
  for (const wchar_t* name :
       {L"one\\pkxarc", L"two\\PKXARC.EXE", L"two\\pkxarc.com", L"three\\pkxarc.exe"}) {
    write_file(scratch / name, "");
  }
  std::filesystem::create_directories(scratch / L"dir\\PKXARC.EXE");
  EXPECT_EQ(path_folders(L""), std::vector<std::wstring>{});
  EXPECT_EQ(path_folders(L".;cwd;;\"" + scratch / L"two" + L"\";C:\\X;\\\\server\\share;\\no"),
            (std::vector<std::wstring>{scratch / L"two", L"C:\\X", L"\\\\server\\share"}));
  struct Case {
    const wchar_t* folder;
    std::optional<std::wstring> found;
  };
  const Case cases[] = {
      {L"one", std::nullopt},  // a bare name
      {L"dir", std::nullopt},  // a folder of the name
      {L"two", scratch / L"two\\PKXARC.COM"},
      {L"three", scratch / L"three\\PKXARC.EXE"},
  };
  for (const Case& c : cases) {
    std::optional<std::wstring> found = find_in_folder(scratch / c.folder, "PKXARC");
    EXPECT_EQ(found.has_value(), c.found.has_value()) << c.folder;
    if (found && c.found) {
      EXPECT_TRUE(same_host_path(*found, *c.found));
    }
  }
  EXPECT_EQ(find_in_folder(scratch.path(), "two\\PKXARC"), std::nullopt);
}

// The program's own folder comes before PATH, unless it is the current
// directory (in a run the driver directory, where archives unpack); a PATH
// entry that is the current directory is never searched either. The folder
// whose copy must run holds the extractor, the others a file of its name
// that cannot be started.
TEST(Win32Child, LooksBesideTheProgramFirstButNeverInTheCurrentDirectory) {
  ScratchDirectory scratch;
  struct Case {
    const wchar_t* program_folder;  // "" for a program of unknown place
    const wchar_t* path;            // the folder of PATH; "" for none
    const wchar_t* runs;            // the folder whose extractor runs; "" for none
    std::string reason;             // the cause recorded when none runs
  };
  const Case cases[] = {
      {L"prog", L"bin", L"prog", ""},
      {L"none", L"bin", L"bin", ""},
      {L"C", L"bin", L"bin", ""},
      {L"", L"bin", L"bin", ""},
      {L"prog", L"C", L"prog", ""},
      {L"none", L"C", L"",
       "not found beside the program (in " + utf8(scratch / L"none") + ") or in PATH"},
      {L"C", L"C", L"",
       "not found in PATH; the program's folder " + utf8(scratch / L"C") +
           " is the current or the driver directory, where no program is looked for"},
      {L"", L"", L"", "not found in PATH"},
  };
  for (const wchar_t* folder : {L"prog", L"C", L"none"}) {
    write_file(scratch / (std::wstring(folder) + L"\\prtupg.exe"), "");
  }
  for (const Case& c : cases) {
    for (std::wstring folder : {L"prog", L"bin", L"C"}) {
      std::wstring extractor = scratch / (folder + L"\\PKXARC.EXE");
      write_file(extractor, "");
      if (folder == c.runs) {
        ASSERT_TRUE(CopyFileW(pkxarc_binary().c_str(), extractor.c_str(), FALSE));
      }
    }
    Win32Setup setup;
    if (*c.program_folder) {
      setup.executable = scratch / (std::wstring(c.program_folder) + L"\\prtupg.exe");
    }
    if (*c.path) setup.path = scratch / c.path;
    TestPlatform platform(std::move(setup));
    ASSERT_TRUE(platform->select_drive(2));
    ChildOutcome outcome = platform->run_silenced("pkxarc", {{"pkxarc.exe"}, {"--help"}});
    if (*c.runs) {
      EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kExited) << c.program_folder << " " << c.path;
      EXPECT_EQ(outcome.status, 0);
      continue;
    }
    EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kNotStarted);
    EXPECT_EQ(platform->last_error().describe(), "start pkxarc: " + c.reason);
  }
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
