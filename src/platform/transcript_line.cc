#include "platform/transcript_line.h"

#include "platform/cp437.h"

namespace prtupg {

void TranscriptLine::put(uint8_t character, std::string* out) {
  if (cp437_to_unicode(character) == U' ') {
    ++pending_blanks_;
    return;
  }
  out->append(static_cast<size_t>(pending_blanks_), ' ');
  pending_blanks_ = 0;
  append_cp437_utf8(out, character);
  has_text_ = true;
}

void TranscriptLine::end(std::string* out) {
  if (has_text_) *out += '\n';
  has_text_ = false;
  pending_blanks_ = 0;
}

}  // namespace prtupg
