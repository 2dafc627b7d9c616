/*
 * Feeds whole logs to explain_log and looks for the expected blocks in the result. Both sides go
 * through flowed(), so the checks do not depend on where a line was wrapped, and a block is only
 * searched for, not checked for its place. One log is complete and has failures, a font source and
 * memory figures; the others lack closing lines, hold foreign lines or are empty.
 */
#include "commands/log_explanation.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace prtupg {
namespace {

// The explanation with each block's wrapped lines joined into one.
std::string flowed(const std::string& text) {
  // The four blanks must match the indent explain_log gives to append_wrapped. A new block starts
  // with its line number, so its line end is kept.
  return std::regex_replace(text, std::regex("\n    "), " ");
}

TEST(LogExplanationTest, ExplainsEveryLineOfARunThatEndedOnADriversFailure) {
  std::string log =
      "ALPHA.DRV : -122\r\n"
      "Font name failure on  : 0\r\n"
      "\"Helv Cart\" : 0\r\n"
      "BETA.DRV : -116\r\n"
      "Terminated with  : -3\r\n"
      "_was_good returned : 4\r\n"
      "MYEXIT =  : -3\r\n"
      "        starting free memory:  : 30000\r\n"
      "minimum available during run:  : 29916\r\n"
      "         free memory at exit:  : 29965\r\n";
  std::string text = flowed(explain_log(log));
  const char* expected[] = {
      "1: ALPHA.DRV : -122\n    ALPHA.DRV was not converted: -122, the printer's model is not "
      "in PRINTER.MFG. It was kept as ALPHA.OLD.\n",
      "2: Font name failure on  : 0\n    A font of BETA.DRV names a source (S-SRCN) that its "
      "font-name list does not hold; the next line names the source.\n",
      "3: \"Helv Cart\" : 0\n    The font source \"Helv Cart\" was not found in its font-name "
      "list.\n",
      "5: Terminated with  : -3\n    The run ended with the code -3, a driver has no table "
      "string (TBL). That failure ended the run early: every driver not converted by then was "
      "kept as NAME.OLD; prtupg --restore D: brings them back.\n",
      "6: _was_good returned : 4\n    4 drivers were not updated and kept as NAME.OLD.\n",
      "8:         starting free memory:  : 30000\n    Free memory at the start: 30000 units of "
      "16 bytes (480000 bytes).\n",
      "9: minimum available during run:  : 29916\n    The least free memory during the run: "
      "29916 units of 16 bytes (478656 bytes). At most 84 units of 16 bytes (1344 bytes) were "
      "in use at once;",
      "10:          free memory at exit:  : 29965\n    Free memory at the end: 29965 units of 16 "
      "bytes (479440 bytes). The run still held 35 units of 16 bytes (560 bytes).\n",
      "2 drivers failed: 1 with -116, 1 with -122. The run's code was -3.",
  };
  for (const char* block : expected) {
    EXPECT_NE(text.find(flowed(block)), std::string::npos) << block << "\n---\n" << text;
  }
}

TEST(LogExplanationTest, ALogWithoutItsClosingLinesAndLinesTheProgramNeverWrites) {
  // The second line has no " : " and so no number; the third has a number, but its label is
  // neither a .DRV name nor a known label.
  std::string text = flowed(explain_log("ALPHA.DRV : -122\nsomething else\nX.TXT : 5\n"));
  EXPECT_NE(text.find("2: something else Not a line the program writes.\n"), std::string::npos);
  EXPECT_NE(text.find("3: X.TXT : 5 Not a line the program writes.\n"), std::string::npos);
  EXPECT_NE(text.find("The log has no MYEXIT line"), std::string::npos);
  EXPECT_NE(explain_log("").find("The log is empty."), std::string::npos);
}

}  // namespace
}  // namespace prtupg
