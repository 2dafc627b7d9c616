// Code page 437, the PC's character set, as Unicode: every byte has a
// visible form, the control bytes 01 to 1F and 7F included, so that text
// shown through this table never carries a control character.
#ifndef PRTUPG_PLATFORM_CP437_H_
#define PRTUPG_PLATFORM_CP437_H_

#include <cstdint>
#include <string>

namespace prtupg {

// The Unicode character shown for the byte. Byte 00 shows as a blank.
char32_t cp437_to_unicode(uint8_t byte);

// Appends the UTF-8 form of the byte's character to *out.
void append_cp437_utf8(std::string* out, uint8_t byte);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CP437_H_
