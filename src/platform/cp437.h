// Code page 437, the PC's character set, as Unicode: every byte has a
// visible form, the control bytes 01 to 1F and 7F included, so that text
// shown through this table never carries a control character.
#ifndef PRTUPG_PLATFORM_CP437_H_
#define PRTUPG_PLATFORM_CP437_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace prtupg {

// The Unicode character shown for the byte. Byte 00 shows as a blank.
char32_t cp437_to_unicode(uint8_t byte);

// Whether the byte shows as a blank: 00 and the space.
inline bool cp437_is_blank(uint8_t byte) { return byte == 0x00 || byte == ' '; }

// Appends the UTF-8 form of the byte's character to *out.
void append_cp437_utf8(std::string* out, uint8_t byte);

// Appends the UTF-8 form of the text as standard output shows it: a line
// feed as it is, every other byte as its character.
void append_cp437_text(std::string* out, std::string_view text);

// Appends the UTF-8 form of a line of diagnostics, whose text mixes the
// host's own (paths, arguments: UTF-8 as a rule) with the program's code
// page 437 bytes: a well-formed UTF-8 character from U+00A0 on as it is,
// printable ASCII as it is, and every other byte (a control byte, a line
// feed among them, DEL, a C1 control in UTF-8, a byte of no well-formed
// character) as its code page 437 character, so that no text reaches the
// terminal as a control sequence.
void append_report_text(std::string* out, std::string_view text);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_CP437_H_
