/*
 * Cuts the pieces that next() cannot take straight from the bytes at hand. By line, each call
 * fetches one line into held_; ahead, bytes are added until a line feed, 254 bytes or the end of
 * the stream settles the piece. Since bytes_ is a view of held_, a refill must set the view,
 * position_ and nul_ anew.
 */
#include "records/line_pieces.h"

#include <algorithm>
#include <cstring>

namespace prtupg {

bool LinePieces::next_in_part(Piece* piece) {
  if (stream_ != nullptr && reading_ == Reading::kByLine) {
    if (!stream_->read_line(&held_, kLinePieceBytes)) return false;
    bytes_ = held_;
    position_ = 0;
    find_nul();
  }
  for (;;) {
    const char* from = bytes_.data() + position_;
    size_t left = bytes_.size() - position_;
    size_t most = std::min(left, kLinePieceBytes);
    const void* feed = most == 0 ? nullptr : std::memchr(from, '\n', most);
    size_t size = most;
    if (feed != nullptr) {
      size = static_cast<size_t>(static_cast<const char*>(feed) - from) + 1;
    } else if (left < kLinePieceBytes && stream_ != nullptr && reading_ == Reading::kAhead) {
      // The search starts over because read_more() may have moved the bytes that from points to.
      if (read_more()) continue;
      // A piece that a read error cut short is not taken, as a line that
      // the stream could not read whole is not.
      if (stream_->read_failed()) return false;
    }
    if (size == 0) return false;
    take(piece, size);
    return true;
  }
}

bool LinePieces::read_more() {
  if (!stream_->read_ahead(&more_, kLinePieceBytes)) return false;
  if (position_ == held_.size()) {
    held_.swap(more_);
  } else {
    // Dropping the bytes already taken keeps held_ to the unread tail plus one read.
    held_.erase(0, position_);
    held_ += more_;
  }
  bytes_ = held_;
  position_ = 0;
  find_nul();
  return true;
}

void LinePieces::find_nul() {
  size_t left = bytes_.size() - position_;
  const void* nul = left == 0 ? nullptr : std::memchr(bytes_.data() + position_, '\0', left);
  nul_ = nul == nullptr ? bytes_.size()
                        : static_cast<size_t>(static_cast<const char*>(nul) - bytes_.data());
}

}  // namespace prtupg
