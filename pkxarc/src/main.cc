// pkxarc: unpacks ARC archives into the current directory.
#include <cstdio>
#include <string>

#include "cli.h"
#include "extract.h"

int main(int argc, char** argv) {
  pkxarc::Options options;
  std::string error;
  if (!pkxarc::parse_arguments(argc, argv, options, error)) {
    std::printf("pkxarc: %s\n%s\n", error.c_str(), pkxarc::kUsage);
    std::fflush(stdout);
    return pkxarc::kExitFailure;
  }
  return pkxarc::extract_archive(options);
}
