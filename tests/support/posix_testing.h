// Helpers for the tests of the POSIX platform: a scratch folder per test,
// which is the working directory while it exists, and small file helpers.
#ifndef PRTUPG_TESTS_SUPPORT_POSIX_TESTING_H_
#define PRTUPG_TESTS_SUPPORT_POSIX_TESTING_H_

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/posix_platform.h"
#include "support/platform_files.h"

namespace prtupg::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    char name[] = "/tmp/prtupg-test-XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    path_ = std::filesystem::canonical(name).string();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

// Whether a pseudo-terminal can be had here, for the tests of a terminal.
inline bool pseudo_terminal_available() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  close(master);
  return true;
}

inline void write_file(const std::string& path, std::string_view contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
inline std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A PosixPlatform made in the working directory from the environment given,
// its keys read from the bytes given, its transcript kept in a pipe. The
// working directory is put back when it goes.
class TestPlatform {
 public:
  // The program's file is `executable`; by default there is none, so that
  // no folder of the test program's own is searched for the extractor.
  explicit TestPlatform(std::vector<std::string> environment = {}, std::string_view keys = "",
                        std::string executable = "") {
    int input[2];
    int output[2];
    EXPECT_EQ(pipe(input), 0);
    EXPECT_EQ(pipe(output), 0);
    EXPECT_EQ(write(input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(input[1]);
    fcntl(output[0], F_SETFL, O_NONBLOCK);
    keys_ = input[0];
    transcript_ = output[0];
    screen_ = output[1];
    PosixSetup setup;
    setup.environment = std::move(environment);
    setup.executable = std::move(executable);
    setup.input_fd = keys_;
    setup.output_fd = screen_;
    platform_ = std::make_unique<PosixPlatform>(std::move(setup));
  }
  explicit TestPlatform(PosixSetup setup) {
    platform_ = std::make_unique<PosixPlatform>(std::move(setup));
  }
  ~TestPlatform() {
    platform_.reset();
    std::filesystem::current_path(start_);
    for (int fd : {keys_, transcript_, screen_}) {
      if (fd >= 0) close(fd);
    }
  }
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  PosixPlatform* operator->() { return platform_.get(); }
  PosixPlatform& operator*() { return *platform_; }

  // What the console has written so far.
  std::string transcript() {
    platform_->console_flush();
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(transcript_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<size_t>(count));
    }
    return text;
  }

 private:
  std::filesystem::path start_ = std::filesystem::current_path();
  int keys_ = -1;
  int transcript_ = -1;
  int screen_ = -1;
  std::unique_ptr<PosixPlatform> platform_;
};

}  // namespace prtupg::testing

#endif  // PRTUPG_TESTS_SUPPORT_POSIX_TESTING_H_
