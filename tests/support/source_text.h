// The text of a file of the source tree, for tests that hold the documents
// or the sources against the program.
#ifndef PRTUPG_TESTS_SUPPORT_SOURCE_TEXT_H_
#define PRTUPG_TESTS_SUPPORT_SOURCE_TEXT_H_

#include <fstream>
#include <sstream>
#include <string>

namespace prtupg {

// The file at `path` below the source tree; "" when it cannot be read.
inline std::string source_file(const std::string& path) {
  std::ifstream in(std::string(PRTUPG_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_SOURCE_TEXT_H_
