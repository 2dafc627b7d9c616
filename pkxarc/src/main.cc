// pkxarc: unpacks ARC archives into the current directory.
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "cli.h"
#include "extract.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = pkxarc::program_arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  pkxarc::Options options;
  std::string error;
  if (!pkxarc::parse_arguments(static_cast<int>(arguments.size()), pointers.data(), options, error)) {
    std::printf("pkxarc: %s\n%s\n", error.c_str(), pkxarc::kUsage);
    std::fflush(stdout);
    return pkxarc::kExitFailure;
  }
  return pkxarc::extract_archive(options);
}
