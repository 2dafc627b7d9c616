/*
 * Checks that the pieces do not depend on how the bytes arrive. Reading by line gives the expected
 * pieces, and reading from memory or ahead in chunks must give the same ones. ChunkStream hands
 * out a text in such chunks and can fail partway, while pieces_of() drains a LinePieces and checks
 * each text against its bytes.
 */
#include "records/line_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_stream.h"

namespace prtupg {
namespace {

// Reads ahead in chunks of one size, and fails once `fail_after` bytes are
// handed out, as a file whose read fails partway.
class ChunkStream : public TextStream {
 public:
  ChunkStream(std::string text, size_t chunk, size_t fail_after = std::string::npos)
      : text_(std::move(text)), chunk_(chunk), fail_after_(fail_after) {}
  // The size asked for is ignored, so a chunk may be smaller or larger than a piece.
  bool read_ahead(std::string* bytes, size_t) override {
    bytes->clear();
    if (position_ >= fail_after_) {
      failed_ = true;
      return false;
    }
    if (position_ >= text_.size()) return false;
    size_t size = std::min({chunk_, text_.size() - position_, fail_after_ - position_});
    bytes->assign(text_, position_, size);
    position_ += size;
    return true;
  }
  bool read_failed() const override { return failed_; }

 private:
  std::string text_;
  size_t chunk_;
  size_t fail_after_;
  size_t position_ = 0;
  bool failed_ = false;
};

std::vector<std::string> pieces_of(LinePieces& pieces) {
  std::vector<std::string> all;
  LinePieces::Piece piece;
  while (pieces.next(&piece)) {
    all.push_back(std::string(piece.bytes));
    // The text is the piece up to its first NUL.
    EXPECT_EQ(piece.text, piece.bytes.substr(0, piece.bytes.find('\0')));
  }
  return all;
}

TEST(LinePiecesTest, EveryWayOfReadingGivesThePiecesOfLinesReadOneByOne) {
  const std::string long_line = std::string(300, 'x') + "\r\n";
  // The 300 x's with their line end, 302 bytes, split into 254 and 48. The 253 y's fill a piece
  // with the carriage return, which leaves the line feed alone in the next. The length 23 keeps
  // the inner NULs and takes in the literal's closing one, which follows the last line feed as a
  // piece with empty text.
  const std::vector<std::string> texts = {
      "",
      "S-MFG: :\"Epson\"\r\nV-PORT: :1\r\nEND\r\n",
      "no line end",
      "\n\n\r\n",
      long_line + "after\r\n",
      std::string(253, 'y') + "\r\n" + std::string(254, 'z') + "\n",
      std::string("nul\0inside\r\nand\0\0two\r\n", 23),
      long_line + long_line + "tail",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TextStream by_line_stream(text);
    LinePieces by_line(by_line_stream, LinePieces::Reading::kByLine);
    const std::vector<std::string> expected = pieces_of(by_line);
    LinePieces in_memory(text);
    EXPECT_EQ(pieces_of(in_memory), expected);
    for (size_t chunk : {1u, 7u, 254u, 300u, 100000u}) {
      ChunkStream stream(text, chunk);
      LinePieces ahead(stream, LinePieces::Reading::kAhead);
      EXPECT_EQ(pieces_of(ahead), expected) << "chunks of " << chunk;
    }
  }
}

TEST(LinePiecesTest, AReadErrorEndsThePiecesWithoutThePieceItCutShort) {
  // Three reads of 4 bytes hand out 12, so "th" is at hand when the fourth read fails, and it is
  // dropped.
  ChunkStream stream("one\r\ntwo\r\nthree\r\n", 4, 12);
  LinePieces pieces(stream, LinePieces::Reading::kAhead);
  EXPECT_EQ(pieces_of(pieces), (std::vector<std::string>{"one\r\n", "two\r\n"}));
  EXPECT_TRUE(stream.read_failed());
}

}  // namespace
}  // namespace prtupg
