// The rules of the transcript (a console's output when that is no
// terminal) as cases that the console of every platform must meet: what is
// done on the console, and the transcript that gives.
#ifndef PRTUPG_TESTS_SUPPORT_TRANSCRIPT_CASES_H_
#define PRTUPG_TESTS_SUPPORT_TRANSCRIPT_CASES_H_

#include <string>
#include <vector>

namespace prtupg::testing {

template <typename Console>
struct TranscriptCase {
  const char* name;
  void (*operations)(Console&);
  const char* transcript;
};

template <typename Console>
std::vector<TranscriptCase<Console>> transcript_cases() {
  return {
      {"cursor moves to other rows end lines",
       [](Console& c) {
         c.set_cursor(6, 4);
         c.print("Hello");
         c.set_cursor(6, 5);
         c.print("World");
       },
       "Hello\nWorld\n"},
      {"carriage return and moves within the row continue the line",
       [](Console& c) {
         c.set_cursor(6, 8);
         c.print("working...           \r");
         c.set_cursor(20, 8);
         c.put_char_repeat('+', 1);
         c.print("!");
       },
       "working...    !\n"},
      {"moving right on the row fills with blanks",
       [](Console& c) {
         c.set_cursor(6, 6);
         c.print("BAD01.OLD");
         c.set_cursor(42, 6);
         c.print("BAD02.OLD");
         c.set_cursor(6, 7);
         c.print("BAD03.OLD");
       },
       "BAD01.OLD                           BAD02.OLD\nBAD03.OLD\n"},
      {"text drawn again in place appears once per display",
       [](Console& c) {
         for (int driver = 0; driver < 2; ++driver) {
           c.set_cursor(6, 7);
           c.print("Updating driver: X.DRV      ");
           c.set_cursor(6, 7);
           for (int group = 0; group < 3; ++group) {
             c.blank(8, 6, 9, 44);
             c.set_cursor(6, 8);
             c.print("working...           \r");
             c.set_cursor(20, 8);
             c.put_char_repeat('*', 1);
           }
         }
       },
       "Updating driver: X.DRV\nworking...\nUpdating driver: X.DRV\nworking...\n"},
      {"other text in the same place starts a line of its own",
       [](Console& c) {
         c.set_cursor(6, 7);
         c.print("unpacking files...");
         c.blank(8, 6, 9, 61);
         c.set_cursor(6, 7);
         c.print("working...           \r");
         c.set_cursor(6, 7);
         c.print("Updating driver: LONG.DRV");
         c.set_cursor(6, 7);
         c.print("Updating driver: B.DRV      ");
       },
       "unpacking files...\nworking...\nUpdating driver: LONG.DRV\nUpdating driver: B.DRV\n"},
      {"a note stands in the transcript at the cursor",
       [](Console& c) {
         c.set_cursor(6, 11);
         c.print("updated? (Y/N) ");
         c.note("N (end of input)");
         c.set_cursor(6, 7);
         c.print("Updating driver: A.DRV");
         c.note(" (driver 1 of 2)");
         c.print("      ");
         c.set_cursor(6, 7);
         c.print("Updating driver: A.DRV");
       },
       "updated? (Y/N) N (end of input)\nUpdating driver: A.DRV (driver 1 of 2)\n"},
      {"repeated characters and blanking do not appear",
       [](Console& c) {
         c.blank(0, 0, 24, 79);
         c.put_char_repeat(0xCD, 60);
         c.set_cursor(0, 3);
         c.put_char_repeat(0xBA, 1);
       },
       ""},
      {"trailing blanks are removed, leading ones kept", [](Console& c) { c.print("  Hi   "); },
       "  Hi\n"},
      {"line ends in the text end lines, empty lines are left out",
       [](Console& c) { c.print("A\n\n\nB\n"); }, "A\nB\n"},
      {"prompt and echoed key share the line",
       [](Console& c) {
         c.set_cursor(6, 10);
         c.print("Retry (R) or exit (X)? ");
         c.print("R\n");
         c.set_cursor(6, 10);
         c.print("Again? ");
       },
       "Retry (R) or exit (X)? R\nAgain?\n"},
      {"bytes show as their glyphs", [](Console& c) { c.print("\x01\xc9\xcd\x1b[0m\x07"); },
       "☺╔═←[0m•\n"},
      {"wrapping past column 79 does not end the line",
       [](Console& c) { c.print(std::string(100, 'x')); },
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxx\n"},
  };
}

}  // namespace prtupg::testing

#endif  // PRTUPG_TESTS_SUPPORT_TRANSCRIPT_CASES_H_
