// Reading and replacing files through a platform, for the tests of the
// system platforms.
#ifndef PRTUPG_TESTS_SUPPORT_PLATFORM_FILES_H_
#define PRTUPG_TESTS_SUPPORT_PLATFORM_FILES_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prtupg::testing {

// The rest of the stream, line by line.
inline std::string read_rest(Stream& stream) {
  std::string all;
  std::string line;
  while (stream.read_line(&line, 254)) all += line;
  return all;
}

// The whole file as the platform reads it, or "(none)".
inline std::string read_dos_file(Platform& platform, const std::string& path) {
  auto stream = platform.open_file(path, OpenMode::kRead, FileMode::kBinary);
  return stream ? read_rest(*stream) : "(none)";
}

// Writes and commits the replacement of a file.
inline bool replace_dos_file(Platform& platform, const std::string& path,
                             std::string_view contents) {
  auto file = platform.create_replacement(path);
  return file && file->write(contents) && file->commit();
}

}  // namespace prtupg::testing

#endif  // PRTUPG_TESTS_SUPPORT_PLATFORM_FILES_H_
