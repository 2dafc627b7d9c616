// Command line: pkxarc [-r|-R] ARCHIVE [PATTERN...]
// -r (replace existing files) is accepted in either case and is what the
// program always does. Without a pattern every member ("*.*") is unpacked.
#pragma once

#include <string>
#include <vector>

namespace pkxarc {

struct Options {
  std::string archive;
  std::vector<std::string> patterns;
};

// Returns false with a message in `error` for a command line not of that form.
bool parse_arguments(int argc, const char* const* argv, Options& options, std::string& error);

inline constexpr const char* kUsage = "usage: pkxarc [-r] ARCHIVE [PATTERN...]";

}  // namespace pkxarc
