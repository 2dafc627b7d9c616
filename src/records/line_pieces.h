// The lines of a keyword-record file as its reader takes them: pieces of at
// most kLinePieceBytes bytes, each up to and including its line feed (a
// longer line gives several pieces), with the text of each ending at its
// first NUL byte.
#ifndef PRTUPG_RECORDS_LINE_PIECES_H_
#define PRTUPG_RECORDS_LINE_PIECES_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prtupg {

// The most bytes taken from a file as one line, the line end included.
inline constexpr size_t kLinePieceBytes = 254;

class LinePieces {
 public:
  // How the pieces of a stream are read.
  enum class Reading {
    kByLine,  // a line at a time: the stream stands just after the last piece
    kAhead,   // as many bytes as the stream has at hand: for a reader that
              // takes the stream to the end of what it reads, after which
              // the stream's position means nothing
  };

  // The pieces of bytes held in memory, which must outlive the pieces.
  explicit LinePieces(std::string_view bytes) : bytes_(bytes) { find_nul(); }
  LinePieces(Stream& stream, Reading reading) : stream_(&stream), reading_(reading) {}
  LinePieces(const LinePieces&) = delete;
  LinePieces& operator=(const LinePieces&) = delete;

  struct Piece {
    std::string_view bytes;  // the whole piece
    std::string_view text;   // the piece up to its first NUL byte
  };

  // The next piece, valid until the next call; false at the end of the
  // bytes, or after a read error (the stream tells which).
  bool next(Piece* piece) {
    // Most pieces are whole lines among the bytes at hand.
    if (stream_ == nullptr || reading_ == Reading::kAhead) {
      const char* from = bytes_.data() + position_;
      size_t left = bytes_.size() - position_;
      const void* feed =
          left == 0 ? nullptr : std::memchr(from, '\n', std::min(left, kLinePieceBytes));
      if (feed != nullptr) {
        take(piece, static_cast<size_t>(static_cast<const char*>(feed) - from) + 1);
        return true;
      }
    }
    return next_in_part(piece);
  }

 private:
  // The next piece when it is not a whole line at hand.
  bool next_in_part(Piece* piece);
  // Makes the next `size` bytes the piece.
  void take(Piece* piece, size_t size) {
    const char* from = bytes_.data() + position_;
    size_t end = position_ + size;
    piece->bytes = std::string_view(from, size);
    piece->text = nul_ < end ? std::string_view(from, nul_ - position_) : piece->bytes;
    position_ = end;
    if (nul_ < end) find_nul();
  }
  // Reads more of the stream after what is left; false when nothing more
  // came (the end of the file, or an error).
  bool read_more();
  // Sets nul_ to the first NUL byte from position_ on.
  void find_nul();

  Stream* stream_ = nullptr;
  Reading reading_ = Reading::kAhead;
  std::string held_;        // what was read of the stream and is not taken yet
  std::string more_;        // a read of the stream, before it joins held_
  std::string_view bytes_;  // the bytes not taken yet start at position_
  size_t position_ = 0;
  size_t nul_ = 0;  // the first NUL byte at or after position_, or bytes_.size()
};

}  // namespace prtupg

#endif  // PRTUPG_RECORDS_LINE_PIECES_H_
