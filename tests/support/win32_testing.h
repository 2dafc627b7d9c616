// Helpers for the tests of the Windows platform: a scratch folder per test,
// which is the working directory while it exists, small file helpers, and
// a platform over pipes.
#ifndef PRTUPG_TESTS_SUPPORT_WIN32_TESTING_H_
#define PRTUPG_TESTS_SUPPORT_WIN32_TESTING_H_

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/win32_host.h"
#include "platform/win32/win32_platform.h"
#include "support/platform_files.h"

namespace prtupg::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    static int serial = 0;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::filesystem::path path;
    // An 8.3 name ("PT" and six hexadecimal digits), so that the folder can
    // lie on a drive.
    do {
      char name[16];
      std::snprintf(
          name, sizeof name, "PT%06lX",
          (GetCurrentProcessId() * 4096ul + static_cast<unsigned long>(++serial)) & 0xFFFFFFul);
      path = base / name;
    } while (!std::filesystem::create_directory(path));
    path_ = final_host_path(path.wstring()).value_or(path.wstring());
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    remove_tree(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(std::wstring_view name) const {
    std::wstring joined = path_ + L"\\" + std::wstring(name);
    std::replace(joined.begin(), joined.end(), L'/', L'\\');
    return joined;
  }

 private:
  // Removes the folder and all it holds, read-only files and names like NUL
  // included (which std::filesystem would take for devices).
  static void remove_tree(const std::wstring& folder) {
    for (const HostListing& entry : list_host_folder(folder)) {
      std::wstring path = join_host_path(folder, entry.name);
      std::wstring extended = extended_path(path);
      if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        remove_tree(path);
        continue;
      }
      SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(extended.c_str())) RemoveDirectoryW(extended.c_str());
    }
    RemoveDirectoryW(extended_path(folder).c_str());
  }

  std::filesystem::path previous_;
  std::wstring path_;
};

inline void write_file(const std::wstring& path, std::string_view contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out << contents;
}

inline std::string read_file(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
inline std::vector<std::wstring> folder_names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A Win32Platform made in the working directory from the settings given,
// its keys read from a pipe holding the bytes given, its transcript kept in
// a pipe. The working directory is put back when it goes.
class TestPlatform {
 public:
  explicit TestPlatform(Win32Setup setup = {}, std::string_view keys = "") {
    HANDLE key_writer = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(CreatePipe(&keys_, &key_writer, nullptr, 0));
    DWORD written = 0;
    if (!keys.empty()) {
      EXPECT_TRUE(
          WriteFile(key_writer, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr));
    }
    CloseHandle(key_writer);
    EXPECT_TRUE(CreatePipe(&transcript_, &screen_, nullptr, 1 << 20));
    setup.input = keys_;
    setup.output = screen_;
    platform_ = std::make_unique<Win32Platform>(std::move(setup));
  }
  ~TestPlatform() {
    platform_.reset();
    std::filesystem::current_path(start_);
    for (HANDLE handle : {keys_, transcript_, screen_}) CloseHandle(handle);
  }
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  Win32Platform* operator->() { return platform_.get(); }
  Win32Platform& operator*() { return *platform_; }

  // What the console has written so far.
  std::string transcript() {
    platform_->console_flush();
    std::string text;
    DWORD available = 0;
    while (PeekNamedPipe(transcript_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(transcript_, chunk.data(), available, &got, nullptr)) break;
      text.append(chunk, 0, got);
    }
    return text;
  }

 private:
  std::filesystem::path start_ = std::filesystem::current_path();
  HANDLE keys_ = INVALID_HANDLE_VALUE;
  HANDLE transcript_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  std::unique_ptr<Win32Platform> platform_;
};

// A console of this process for tests that need one: the screen buffer
// and input of the console the process is attached to, or nothing (the
// tests then skip) when it has none.
class TestConsole {
 public:
  TestConsole()
      : output_(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr)),
        input_(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr)) {}
  ~TestConsole() {
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  }
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  bool available() const {
    return output_ != INVALID_HANDLE_VALUE && input_ != INVALID_HANDLE_VALUE;
  }
  HANDLE output() const { return output_; }
  HANDLE input() const { return input_; }

  // The characters of a row of the screen buffer, from the left.
  std::wstring row(int row, int width = 80) const {
    std::wstring text(static_cast<size_t>(width), L'\0');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(width),
                                {0, static_cast<SHORT>(row)}, &got);
    text.resize(got);
    return text;
  }

 private:
  HANDLE output_;
  HANDLE input_;
};

}  // namespace prtupg::testing

#endif  // PRTUPG_TESTS_SUPPORT_WIN32_TESTING_H_
