// Reading a stream whole.
#ifndef PRTUPG_PLATFORM_STREAM_TEXT_H_
#define PRTUPG_PLATFORM_STREAM_TEXT_H_

#include <string>

#include "platform/platform.h"

namespace prtupg {

// The bytes of the stream from where it stands to its end.
inline std::string read_rest(Stream& stream) {
  std::string data;
  std::string line;
  while (stream.read_line(&line, 64 * 1024)) data += line;
  return data;
}

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_STREAM_TEXT_H_
