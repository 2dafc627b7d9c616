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
  std::string text = flowed(explain_log("C:\\QUILLDIR\\DRVERR.LST", log));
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
  std::string text = flowed(explain_log("LOG", "ALPHA.DRV : -122\nsomething else\nX.TXT : 5\n"));
  EXPECT_NE(text.find("2: something else Not a line the program writes.\n"), std::string::npos);
  EXPECT_NE(text.find("3: X.TXT : 5 Not a line the program writes.\n"), std::string::npos);
  EXPECT_NE(text.find("The log has no MYEXIT line"), std::string::npos);
  EXPECT_NE(explain_log("LOG", "").find("The log is empty."), std::string::npos);
}

// A log of `drivers` lines of failed drivers (two codes), fonts whose
// source is missing, a line the program never writes, then the run's end.
std::string long_log(int drivers) {
  std::string log;
  for (int i = 0; i < drivers; ++i) {
    log += "D" + std::to_string(i) + ".DRV : " + (i % 3 == 0 ? "-116" : "-122") + "\r\n";
    if (i % 100 == 1) log += "Font name failure on  : 0\r\n\"Helv\" : 0\r\nF.DRV : -3\r\n";
    if (i == 7) log += "something else\r\n";
  }
  return log + "Terminated with  : -122\r\n_was_good returned : " + std::to_string(drivers) +
         "\r\nMYEXIT =  : -122\r\n";
}

// The explanation is the same whatever the pieces the log is read in.
TEST(LogExplanationTest, TheLogMayComeInPiecesOfAnySize) {
  for (int drivers : {3, 400}) {
    std::string log = long_log(drivers) + "a line without its line end";
    std::string whole = explain_log("LOG", log);
    for (size_t size : {size_t{1}, size_t{2}, size_t{7}, size_t{300}}) {
      LogExplanation pieces;
      for (size_t at = 0; at < log.size(); at += size) pieces.add(log.substr(at, size));
      EXPECT_EQ(pieces.finish("LOG"), whole) << drivers << " drivers, pieces of " << size;
    }
  }
}

// The text with every run of blanks and line ends as one blank.
std::string words_of(const std::string& text) {
  return std::regex_replace(text, std::regex("[ \n]+"), " ");
}

// Up to 200 lines are explained one by one; a longer log by kind, with
// the first five lines of each and the number of the rest, so that the
// explanation keeps its size however long the log is.
TEST(LogExplanationTest, ALongLogIsToldByKindInAFewLines) {
  std::string line = "ALPHA.DRV : -122\r\n";
  std::string log;
  for (int i = 0; i < 200; ++i) log += line;
  std::string text = explain_log("LOG", log);
  EXPECT_TRUE(text.starts_with("The log LOG, line by line:\n\n1: ALPHA.DRV : -122\n")) << text;
  EXPECT_NE(text.find("\n200: ALPHA.DRV : -122\n"), std::string::npos);
  text = words_of(explain_log("LOG", log + line));
  EXPECT_TRUE(
      text.starts_with("The log LOG holds 201 lines, too many to explain one by one; "
                       "here they are by kind, with the first 5 lines of each kind: "
                       "201 drivers were not converted: -122,"))
      << text;
  EXPECT_EQ(text.find("6: ALPHA.DRV"), std::string::npos);

  size_t small = explain_log("LOG", long_log(1000)).size();
  size_t big = explain_log("LOG", long_log(300000)).size();
  EXPECT_LT(big, 5000u);
  EXPECT_LT(big, small + 100);

  text = words_of(explain_log("LOG", long_log(300000)));
  const char* expected[] = {
      "The log LOG holds 309004 lines, too many to explain one by one;",
      " 100000 drivers were not converted: -116, a font's source name is not in its font-name "
      "list. Each was kept as NAME.OLD. line 1: D0.DRV line 7: D3.DRV line 10: D6.DRV line 14: "
      "D9.DRV line 17: D12.DRV and 99995 more ",
      " 200000 drivers were not converted: -122, the printer's model is not in PRINTER.MFG. "
      "Each was kept as NAME.OLD. line 2: D1.DRV line 6: D2.DRV ",
      " 3000 fonts name a source (S-SRCN) that its font-name list does not hold. line 3: "
      "\"Helv\" of F.DRV line 107: \"Helv\" of F.DRV ",
      " 1 line is not a line the program writes. line 12: something else ",
      " 309003: _was_good returned : 300000 300000 drivers were not updated",
      " 303000 drivers failed: 3000 with -3, 100000 with -116, 200000 with -122. The run's code "
      "was -122.",
  };
  for (const char* block : expected) {
    EXPECT_NE(text.find(block), std::string::npos) << block << "\n---\n" << text;
  }
}

// A line of any length shows its first 256 bytes and how many more there
// are; no line so long is one the program writes.
TEST(LogExplanationTest, ALongLineIsShownCut) {
  std::string line(1000000, 'x');
  std::string text = explain_log("LOG", "ALPHA.DRV : -122" + line + "\r\n");
  EXPECT_LT(text.size(), 1000u);
  EXPECT_NE(text.find("1: ALPHA.DRV : -122" + line.substr(0, 240) +
                      " [and 999760 bytes more]\n"
                      "    Not a line the program writes."),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace prtupg
