/*
 * Runs short drawing scripts through a TranscriptLine and compares all that it appended with the
 * expected transcript. run_steps() feeds the steps of one case to a fresh line and gathers the
 * output in one string. Each case runs twice against the same expected text, a character at a time
 * through put() and then through put_run(), which holds the two to the same result. A new
 * behaviour is covered by one more row in the table.
 */
#include "platform/transcript_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prtupg {
namespace {

// One step on a line: a text put from a position, a note, or the line's end.
struct Step {
  // kEnd reads neither the position nor the text; the table fills them with 0 and an empty string.
  enum Kind { kPut, kNote, kEnd } kind;
  int position = 0;
  std::string text;
};

// Puts each text a character at a time, or as one run.
std::string run_steps(const std::vector<Step>& steps, bool as_runs) {
  TranscriptLine line;
  std::string out;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kPut:
        if (as_runs) {
          line.put_run(step.text, step.position, &out);
          break;
        }
        // Character i goes to the start position plus i, as put_run() counts: from -2, the 'A' of
        // "xyAB" lands on column 0.
        for (size_t i = 0; i < step.text.size(); ++i) {
          line.put(static_cast<uint8_t>(step.text[i]), step.position + static_cast<int>(i), &out);
        }
        break;
      case Step::kNote:
        line.note(step.text, step.position, &out);
        break;
      case Step::kEnd:
        line.end(&out);
        break;
    }
  }
  // The line is not ended here, so a case without kEnd expects no line feed after its last text.
  return out;
}

TEST(TranscriptLine, WritesWhatTheRowShows) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string out;
  };
  // The text with zero bytes is given its length, 6, since a plain literal would stop at the first
  // of them. Its 'B' stands in column 3 and the 'C' in column 8, so columns 4 to 7 come out as
  // four blanks.
  const std::vector<Case> cases = {
      {"blanks between texts, none at the end",
       {{Step::kPut, 6, "A  "}, {Step::kPut, 12, "B  "}},
       "A     B"},
      {"leading printed blanks kept", {{Step::kPut, 0, "  Hi"}, {Step::kEnd, 0, ""}}, "  Hi\n"},
      {"a line of blanks is not written", {{Step::kPut, 6, "     "}, {Step::kEnd, 0, ""}}, ""},
      {"the same text again changes nothing",
       {{Step::kPut, 6, "working..."},
        {Step::kPut, 6, "working...    "},
        {Step::kPut, 6, "work"},
        {Step::kEnd, 0, ""}},
       "working...\n"},
      {"other text in its place starts a new line with the row's start",
       {{Step::kPut, 6, "Updating driver: LONG.DRV"},
        {Step::kPut, 6, "Updating driver: B.DRV   "},
        {Step::kEnd, 0, ""}},
       "Updating driver: LONG.DRV\nUpdating driver: B.DRV\n"},
      {"blanks over text erase it: nothing more to write",
       {{Step::kPut, 6, "Press a key"}, {Step::kPut, 6, "           "}, {Step::kEnd, 0, ""}},
       "Press a key\n"},
      {"text left of the line's start starts a new line",
       {{Step::kPut, 42, "B"}, {Step::kPut, 6, "A"}},
       "B\nA"},
      {"blanks left of the line's start change nothing",
       {{Step::kPut, 42, "B"}, {Step::kPut, 6, "  "}},
       "B"},
      {"a note after the cursor's blanks",
       {{Step::kPut, 6, "(Y/N) "}, {Step::kNote, 12, "N (end of input)"}},
       "(Y/N) N (end of input)"},
      {"a note behind text the cursor went back over",
       {{Step::kPut, 6, "Updating driver: A.DRV"}, {Step::kNote, 6, " (driver 1 of 2)"}},
       "Updating driver: A.DRV (driver 1 of 2)"},
      {"text after a note follows it",
       {{Step::kPut, 0, "X"}, {Step::kNote, 1, " (end)"}, {Step::kPut, 1, "!"}},
       "X (end)!"},
      {"a note alone makes a line",
       {{Step::kNote, 6, "(end of input)"}, {Step::kEnd, 0, ""}},
       "(end of input)\n"},
      {"blanks inside a text are written",
       {{Step::kPut, 0, std::string("A\0 B \0", 6)}, {Step::kPut, 8, "C"}},
       "A  B    C"},
      {"code page 437 characters in UTF-8",
       {{Step::kPut, 0, "\xC9\xCD\xBB \x7F"}},
       "\u2554\u2550\u2557 \u2302"},
      {"text left of column 0 is not shown", {{Step::kPut, -2, "xyAB"}}, "AB"},
      {"other text in the middle of a redraw",
       {{Step::kPut, 6, "working..."}, {Step::kPut, 6, "workED...  X"}},
       "working...\nworkED...  X"},
      {"an ended line starts afresh",
       {{Step::kPut, 6, "A"}, {Step::kEnd, 0, ""}, {Step::kPut, 6, "A"}, {Step::kEnd, 0, ""}},
       "A\nA\n"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ goes on after a failure, so one run reports every failing case; the suffix below
    // tells the two passes apart.
    EXPECT_EQ(run_steps(c.steps, false), c.out) << c.name;
    EXPECT_EQ(run_steps(c.steps, true), c.out) << c.name << ", put as runs";
  }
}

}  // namespace
}  // namespace prtupg
