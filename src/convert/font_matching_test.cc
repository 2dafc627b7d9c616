/*
 * Checks the choice of a replacement font and the transfer of its fields, on small lists built
 * from a few field values. candidates() builds the list, and choose() makes a fresh font, runs
 * choose_font against that list and gives the winner's ordinal, so an expected number is a
 * position in the list. Choosing marks nothing, so one list serves several choices, and a test
 * that needs a used candidate sets matched itself. The transfer tests work on two separate fonts
 * and look at the copied fields, the marks and the end of the run when memory is refused.
 */
#include "convert/font_matching.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/keyword_tables.h"
#include "run/run_state.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

// The fields of a font that matching looks at; nullptr: no string.
struct FontFields {
  const char* fs = nullptr;
  const char* tf = nullptr;
  const char* ss = nullptr;
  int16_t orientation = 0;
  int16_t sci = 0;
  int16_t ht = 0;
  int16_t wd = 0;
  int16_t st = 0;
  int16_t wt = 0;
};

class FontMatchingTest : public ::testing::Test {
 protected:
  std::unique_ptr<FontEntry> make_font(const FontFields& fields) {
    auto font = std::make_unique<FontEntry>();
    // A null field leaves its slot empty, which matching treats differently from a slot with an
    // empty text.
    if (fields.fs != nullptr) font->strings[kFS] = make_text(run.memory, fields.fs);
    if (fields.tf != nullptr) font->strings[kTF] = make_text(run.memory, fields.tf);
    if (fields.ss != nullptr) font->strings[kStringSS] = make_text(run.memory, fields.ss);
    font->values[kOR] = fields.orientation;
    font->values[kSCI] = fields.sci;
    font->values[kHT] = fields.ht;
    font->values[kWD] = fields.wd;
    font->values[kST] = fields.st;
    font->values[kWT] = fields.wt;
    return font;
  }

  // Replaces the candidate list; ordinals from 1.
  void candidates(std::initializer_list<FontFields> wanted) {
    // Frees the previous candidates, so pointers obtained from candidate() do not outlive this
    // call.
    list.reset();
    // tail is the link to fill next, which keeps the list in the order written; the first-match
    // and tie rules depend on that order.
    std::unique_ptr<FontEntry>* tail = &list;
    int16_t ordinal = 1;
    for (const FontFields& fields : wanted) {
      *tail = make_font(fields);
      (*tail)->ordinal = ordinal++;
      tail = &(*tail)->next;
    }
  }

  FontEntry* candidate(int ordinal) {
    for (FontEntry* entry = list.get(); entry != nullptr; entry = entry->next.get()) {
      if (entry->ordinal == ordinal) return entry;
    }
    return nullptr;
  }

  // The ordinal of the candidate chosen for the font, or the failure code.
  int choose(const FontFields& fields) {
    auto font = make_font(fields);
    FontEntry* choice = nullptr;
    StatusCode result = choose_font(*font, list.get(), &choice);
    // Ordinals start at 1 and the failure code is -117, so the two cannot be confused in the
    // returned int.
    if (result != kOk) return result;
    return choice->ordinal;
  }

  TestWorld world;
  prtupg::Run& run = *world.run;
  std::unique_ptr<FontEntry> list;
};

TEST_F(FontMatchingTest, SameFontStringWinsOverScoreAndCharacterSet) {
  candidates({
      {.fs = "\"Other\"", .ht = 12, .wd = 10},           // scores 0
      {.fs = "\"Pica\"", .sci = 5, .ht = 40, .wd = 99},  // same FS, other SCI
      {.fs = "\"Pica\""},
  });
  // By score, candidate 2 would be worst with 80 * 28 + 89 = 2329, and candidate 3 has the same FS
  // text with 970. Candidate 2 still wins because it stands first among the equal FS texts.
  EXPECT_EQ(choose({.fs = "\"Pica\"", .ht = 12, .wd = 10}), 2);
}

TEST_F(FontMatchingTest, SameFontStringNeedsTheSameOrientation) {
  candidates({
      {.fs = "\"Pica\"", .orientation = 1},
      {.fs = "\"Other\"", .ht = 30},
  });
  // Candidate 1 fails on orientation in both steps, which leaves candidate 2 despite its score of
  // 80 * 30 = 2400.
  EXPECT_EQ(choose({.fs = "\"Pica\""}), 2);  // scored instead
  candidates({{.fs = "\"Pica\"", .orientation = 1}});
  EXPECT_EQ(choose({.fs = "\"Pica\""}), kNoCandidateFont);
}

TEST_F(FontMatchingTest, LowestScoreWinsWhereverItStands) {
  const FontFields font = {.ht = 12, .wd = 10, .st = 0, .wt = 0};
  // 2 for WD and 10 for the other ST.
  const FontFields scores_12 = {.ht = 12, .wd = 12, .st = 1, .wt = 0};
  // Two units of HT at 80 each.
  const FontFields scores_160 = {.ht = 10, .wd = 10, .st = 0, .wt = 0};
  auto f = make_font(font);
  EXPECT_EQ(font_score(*f, *make_font(scores_12)), 12);
  EXPECT_EQ(font_score(*f, *make_font(scores_160)), 160);
  candidates({scores_12, scores_160});
  EXPECT_EQ(choose(font), 1);
  // The reversed order shows that the score decides here and not the position.
  candidates({scores_160, scores_12});
  EXPECT_EQ(choose(font), 2);
}

TEST_F(FontMatchingTest, TieGoesToTheLaterCandidate) {
  // The scores for a font of HT 12 are 80, 80 and 640.
  candidates({{.ht = 11}, {.ht = 13}, {.ht = 20}});
  EXPECT_EQ(choose({.ht = 12}), 2);
}

TEST_F(FontMatchingTest, ScoreTermsAreWideAndCountTheSsString) {
  // The values lie at the ends of the int16_t range, so each of the three differences is 65535 and
  // would not fit in 16 bits.
  auto font = make_font({.ss = "\"US\"", .ht = -32768, .wd = 32767, .wt = -32768});
  auto far = make_font({.ht = 32767, .wd = -32768, .wt = 32767});  // no SS string
  EXPECT_EQ(font_score(*font, *far), 80L * 65535 + 65535 + 65535 + 80);
  auto same_ss = make_font({.ss = "\"US\"", .ht = -32768, .wd = 32767, .wt = -32768});
  EXPECT_EQ(font_score(*font, *same_ss), 0);
  auto other_ss = make_font({.ss = "\"UK\"", .ht = -32768, .wd = 32767, .wt = -32768});
  EXPECT_EQ(font_score(*font, *other_ss), 80);
  // A font without an SS string has no SS term.
  EXPECT_EQ(font_score(*make_font({}), *other_ss), 80L * 32768 + 32767 + 32768);
}

TEST_F(FontMatchingTest, MatchedCandidatesArePassedOverInBothSteps) {
  candidates({{.fs = "\"Pica\""}, {.ht = 12}});
  // Takes away the only FS match, so the choice has to go on to the scoring step, where candidate
  // 2 scores 0.
  candidate(1)->matched = true;
  EXPECT_EQ(choose({.fs = "\"Pica\"", .ht = 12}), 2);
  candidate(2)->matched = true;
  EXPECT_EQ(choose({.fs = "\"Pica\"", .ht = 12}), kNoCandidateFont);
}

TEST_F(FontMatchingTest, NoCandidateWithTheFontsOrientationAndCharacterSet) {
  // Each candidate fails one condition: the first has another OR value, the second another SCI
  // value.
  candidates({{.orientation = 1}, {.sci = 2}});
  EXPECT_EQ(choose({}), kNoCandidateFont);
  list.reset();
  EXPECT_EQ(choose({}), kNoCandidateFont);
}

TEST_F(FontMatchingTest, TypefaceLimitsTheScoringStep) {
  candidates({
      {.tf = "\"Roman\"", .ht = 12},  // scores 0, another typeface
      {.ht = 12},                     // no typeface
      {.tf = "\"Courier\"", .ht = 20},
      {.tf = "\"Courier\"", .ht = 30},
  });
  // Among the two Courier entries HT 20 scores 640 and HT 30 scores 1440; the two entries with
  // score 0 are not compared at all.
  EXPECT_EQ(choose({.tf = "\"Courier\"", .ht = 12}), 3);
  EXPECT_EQ(choose({.tf = "\"Gothic\"", .ht = 12}), kNoCandidateFont);
  // A font without a typeface scores every candidate (ties: the later one).
  EXPECT_EQ(choose({.ht = 12}), 2);
  // The same-FS step does not look at the typeface.
  candidates({{.fs = "\"Pica\"", .tf = "\"Roman\""}});
  EXPECT_EQ(choose({.fs = "\"Pica\"", .tf = "\"Courier\""}), 1);
}

TEST_F(FontMatchingTest, TransferCopiesStringsAndValuesButNotUsed) {
  // HT is 0 here and 12 in the font, to show that a zero is copied like other values.
  auto chosen = make_font({.fs = "\"New\"", .orientation = 0, .sci = 4, .ht = 0, .wd = 7});
  chosen->strings[kMAP] = make_text(run.memory, "");  // an empty text is copied too
  chosen->values[kUSED] = 9;
  chosen->values[kValueSS] = 0;
  chosen->values[kPT] = 0;
  auto font = make_font({.fs = "\"Old\"", .tf = "\"Roman\"", .ht = 12, .wd = 10});
  font->strings[kMAP] = make_text(run.memory, "\"OLDMAP\"");
  font->values[kUSED] = 3;
  font->values[kValueSS] = 2;
  font->values[kPT] = 10;

  transfer_font(run.memory, *chosen, *font);
  EXPECT_EQ(font->strings[kFS]->view(), "\"New\"");
  // Different addresses show that the font holds its own copy and does not share the candidate's
  // text.
  EXPECT_NE(font->strings[kFS]->view().data(), chosen->strings[kFS]->view().data());
  EXPECT_EQ(font->strings[kTF]->view(), "\"Roman\"");  // the candidate has none
  EXPECT_EQ(font->strings[kMAP]->view(), "");
  EXPECT_EQ(font->values[kUSED], 3);
  EXPECT_EQ(font->values[kValueSS], 2);  // 0 is not copied for SS
  EXPECT_EQ(font->values[kPT], 0);       // but is for every other value
  EXPECT_EQ(font->values[kHT], 0);
  EXPECT_EQ(font->values[kWD], 7);
  EXPECT_EQ(font->values[kSCI], 4);
  EXPECT_TRUE(font->matched);
  EXPECT_TRUE(chosen->matched);

  // Both fonts are already marked by now; the transfer does not look at the marks, so it copies
  // again, this time with an SS value that is not 0.
  chosen->values[kValueSS] = 6;
  transfer_font(run.memory, *chosen, *font);
  EXPECT_EQ(font->values[kValueSS], 6);
}

TEST_F(FontMatchingTest, TransferWithoutMemoryEndsTheRun) {
  auto chosen = make_font({.fs = "\"New\""});
  auto font = make_font({});
  // Refusal starts only after both fonts are made, because make_font draws its texts from the same
  // memory budget.
  run.memory.refuse_allocations_after(0);
  EXPECT_EQ(world.exit_status_of([&] { transfer_font(run.memory, *chosen, *font); }), kExitFailed);
  EXPECT_NE(world.driver_file("DRVERR.LST").find("Terminated with  : -115\r\n"), std::string::npos);
}

}  // namespace
}  // namespace prtupg
