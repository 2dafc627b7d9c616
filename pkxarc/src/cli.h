// Command line:
//   pkxarc [-r|-R] ARCHIVE [PATTERN...]   unpack the matching members
//   pkxarc -l ARCHIVE [PATTERN...]        list them
//   pkxarc -t ARCHIVE [PATTERN...]        test their CRCs, writing nothing
//   pkxarc -h|--help, pkxarc --version
// -r (replace existing files) is accepted in either case and is what the
// program always does. Without a pattern every member ("*.*") is taken.
#pragma once

#include <string>
#include <vector>

namespace pkxarc {

enum class Mode { extract, list, test, help, version };

struct Options {
  Mode mode = Mode::extract;
  std::string archive;
  std::vector<std::string> patterns;
};

// Returns false with a message in `error` for a command line not of that form.
// --help and --version win over everything else on the line.
bool parse_arguments(int argc, const char* const* argv, Options& options, std::string& error);

inline constexpr const char* kUsage =
    "usage: pkxarc [-r] ARCHIVE [PATTERN...]  unpack the members matching a pattern (default *.*)\n"
    "       pkxarc -l ARCHIVE [PATTERN...]    list them: name, size, packed size, method, date, "
    "CRC\n"
    "       pkxarc -t ARCHIVE [PATTERN...]    test their CRCs without writing anything\n"
    "       pkxarc -h | --help | --version\n";

}  // namespace pkxarc
