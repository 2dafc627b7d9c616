// pkxarc: unpacks ARC archives into the current directory, lists them and
// tests them.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "cli.h"
#include "extract.h"
#include "inspect.h"

#ifndef PKXARC_VERSION
#define PKXARC_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = pkxarc::program_arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  pkxarc::Options options;
  std::string error;
  if (!pkxarc::parse_arguments(static_cast<int>(arguments.size()), pointers.data(), options,
                               error)) {
    std::fprintf(stderr, "pkxarc: %s\n%s", error.c_str(), pkxarc::kUsage);
    return pkxarc::kExitFailure;
  }
  switch (options.mode) {
    case pkxarc::Mode::help:
      std::fputs(pkxarc::kUsage, stdout);
      return std::fflush(stdout) == 0 ? pkxarc::kExitOk : pkxarc::kExitFailure;
    case pkxarc::Mode::version:
      std::puts("pkxarc " PKXARC_VERSION);
      return std::fflush(stdout) == 0 ? pkxarc::kExitOk : pkxarc::kExitFailure;
    case pkxarc::Mode::list:
      return pkxarc::list_archive(options);
    case pkxarc::Mode::test:
      return pkxarc::test_archive(options);
    case pkxarc::Mode::extract:
      break;
  }
  return pkxarc::extract_archive(options);
}
