// The program's command line as UTF-8 strings (on POSIX, the bytes given).
#pragma once

#include <string>
#include <vector>

namespace pkxarc {

// argv[0] first. On Windows the command line is read as the system keeps
// it (UTF-16), so that an archive path in any script survives.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace pkxarc
