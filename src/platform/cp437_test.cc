#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace prtupg {
namespace {

std::string utf8(uint8_t byte) {
  std::string out;
  append_cp437_utf8(&out, byte);
  return out;
}

TEST(Cp437, ShowsFrameControlAndAccentedCharacters) {
  struct Case {
    uint8_t byte;
    const char* shown;
  };
  const Case cases[] = {
      {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"},
      {0xBC, "╝"}, {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"},
      {0x0D, "♪"}, {0x1B, "←"}, {0x7F, "⌂"}, {0x41, "A"}, {0x7E, "~"},
      {0x81, "ü"}, {0x9E, "₧"}, {0xE1, "ß"}, {0xFB, "√"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(c.byte), c.shown) << "byte " << int{c.byte};
}

TEST(Cp437, EveryByteIsAVisibleCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t c = cp437_to_unicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(c >= 0x20 && !(c >= 0x7F && c < 0xA0)) << "byte " << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(c, static_cast<char32_t>(byte));
    }
    EXPECT_EQ(cp437_is_blank(static_cast<uint8_t>(byte)), c == U' ') << "byte " << byte;
  }
}

TEST(Cp437, UpperHalfIsOneToOne) {
  for (int a = 0x80; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      EXPECT_NE(cp437_to_unicode(static_cast<uint8_t>(a)),
                cp437_to_unicode(static_cast<uint8_t>(b)))
          << a << " " << b;
    }
  }
}

// A line of diagnostics keeps the host's UTF-8 text and shows every byte
// that a terminal could take for a control, or that forms no character, as
// its code page 437 character.
TEST(Cp437, ReportTextShowsControlBytesAsCharacters) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"not C: but ok", "not C: but ok"},
      {"\x1b[2J\a", "←[2J•"},               // a screen clear and the bell
      {"a\nb\rc\td\x7f", "a◙b♪c○d⌂"},       // line ends, a tab, DEL
      {"/home/jos\xc3\xa9", "/home/josé"},  // UTF-8 of the host
      {"\xe2\x95\x94 \xf0\x9f\x98\x80", "╔ \U0001F600"},
      {"\xc2\x9b"
       "2J",
       "┬¢2J"},  // a C1 control (CSI) in UTF-8
      {"\x9b"
       "2J",
       "¢2J"},                                          // a C1 control as one byte
      {"CAF\x82.DRV", "CAFé.DRV"},                      // a code page 437 name
      {"\xc0\xaf \xed\xa0\x80 \xe2\x95", "└» φáÇ Γò"},  // overlong, surrogate, cut short
  };
  for (const Case& c : cases) {
    std::string shown;
    append_report_text(&shown, c.text);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

}  // namespace
}  // namespace prtupg
