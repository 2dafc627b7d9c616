#include "run/evaluate_results.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "run/terminate_run.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

class EvaluateResultsTest : public ::testing::Test {
 protected:
  void put(const std::string& name) { world.platform.put_file("C:\\QUILLDIR\\" + name, name); }
  bool has(const std::string& name) { return world.platform.has_file("C:\\QUILLDIR\\" + name); }
  std::string text(int column, int row, int length) {
    return world.platform.screen_text(column, row, length);
  }
  int evaluate() { return evaluate_results(*world.run); }
  TestWorld world;
};

TEST_F(EvaluateResultsTest, AllConvertedAsksNothing) {
  put("A.$$$");
  put("B.$$$");
  world.platform.type("y");
  EXPECT_EQ(evaluate(), 0);
  EXPECT_TRUE(has("A.DRV"));
  EXPECT_TRUE(has("B.DRV"));
  EXPECT_FALSE(has("A.$$$"));
  EXPECT_EQ(world.platform.script.size(), 1u);  // no key was read
  EXPECT_EQ(text(6, 4, 48), "Upgrade process completed, evaluating results...");
  EXPECT_EQ(text(6, 5, 10), "working...");
  EXPECT_EQ(world.platform.cell(20, 5), '*');  // two files: "+", then "*"
  EXPECT_EQ(world.run->console.message_line, 5);
}

TEST_F(EvaluateResultsTest, ExchangeRenamesAndReplacesAnOldOld) {
  put("A.DRV");
  put("A.OLD");
  put("B.DRV");
  put("B.$$$");
  world.platform.type("n");
  EXPECT_EQ(evaluate(), 2);
  EXPECT_EQ(world.driver_file("A.OLD"), "A.DRV");  // the earlier A.OLD gave way
  EXPECT_EQ(world.driver_file("B.OLD"), "B.DRV");
  EXPECT_EQ(world.driver_file("B.DRV"), "B.$$$");
  EXPECT_FALSE(has("A.DRV"));
  EXPECT_FALSE(has("B.$$$"));
}

// Memory running out while the list of drivers not updated is built ends
// the run with -118; the renames need no memory, so the exchange is still
// finished and no converted driver is left under its .$$$ name.
TEST_F(EvaluateResultsTest, LowMemoryDuringTheExchangeStillFinishesIt) {
  for (const char* name : {"A.DRV", "B.DRV", "C.DRV", "D.$$$", "E.$$$"}) put(name);
  // Room for one list entry.
  world.run->memory.set_total(world.run->memory.charged() + kSafetyMargin +
                              static_cast<long>(kNotUpdatedEntryBlock) + 15);
  std::optional<int> status = world.exit_status_of([&] { terminate_run(*world.run, 0); });
  EXPECT_EQ(status, 2);
  for (const char* name : {"A.OLD", "B.OLD", "C.OLD", "D.DRV", "E.DRV"}) {
    EXPECT_EQ(world.driver_file(name).substr(0, 1), std::string(name).substr(0, 1)) << name;
  }
  for (const char* name : {"A.DRV", "B.DRV", "C.DRV", "D.$$$", "E.$$$"}) {
    EXPECT_FALSE(has(name)) << name;
  }
  EXPECT_NE(world.driver_file("DRVERR.LST").find("Terminated with  : -118\r\n"), std::string::npos);
}

TEST_F(EvaluateResultsTest, QuestionRowsWithAndWithoutTheWriteFailure) {
  for (bool failed : {false, true}) {
    TestWorld fresh;
    fresh.platform.put_file("C:\\QUILLDIR\\A.DRV", "");
    fresh.run->disk_write_failed = failed;
    fresh.platform.type("n");
    EXPECT_EQ(evaluate_results(*fresh.run), 1);
    int first = failed ? 9 : 6;
    if (failed) {
      EXPECT_EQ(fresh.platform.screen_text(6, 6, 59),
                "A failure occurred writing to disk during driver upgrading,");
      EXPECT_EQ(fresh.platform.screen_text(6, 7, 44),
                "probably because of insufficient disk space.");
    }
    EXPECT_EQ(fresh.platform.screen_text(6, first, 57),
              "One or more of your printer drivers were not successfully");
    EXPECT_EQ(fresh.platform.screen_text(6, first + 3, 16), "to replace them.");
    EXPECT_EQ(fresh.platform.screen_text(6, first + 4, 55),
              "Would you like to see a list of the files that were not");
    EXPECT_EQ(fresh.platform.screen_text(6, first + 5, 16), "updated? (Y/N) n");
    EXPECT_EQ(fresh.run->console.message_line, first + 5);
  }
}

TEST_F(EvaluateResultsTest, OtherKeysRepeatTheQuestionOnTheSameRows) {
  put("A.DRV");
  world.platform.type("q?n");
  EXPECT_EQ(evaluate(), 1);
  EXPECT_TRUE(world.platform.script.empty());
  EXPECT_EQ(text(6, 11, 16), "updated? (Y/N) n");
  EXPECT_EQ(text(6, 12, 10), std::string(10, ' '));
}

TEST_F(EvaluateResultsTest, KeysTypedAheadAreDiscardedAndTheEndOfInputAnswersNo) {
  put("A.DRV");
  world.platform.typed_ahead = {'y', 'y'};
  EXPECT_EQ(evaluate(), 1);
  EXPECT_TRUE(world.platform.typed_ahead.empty());
  EXPECT_EQ(text(6, 11, 16), "updated? (Y/N)  ");  // nothing answered Y
}

TEST_F(EvaluateResultsTest, ListOfNamesTwoToARowTwentyToAPage) {
  for (int count : {19, 20, 21}) {
    TestWorld fresh;
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%02d.DRV", i);
      fresh.platform.put_file(std::string("C:\\QUILLDIR\\") + name, "");
    }
    fresh.platform.type("y ");
    EXPECT_EQ(evaluate_results(*fresh.run), count);
    prtupg::Run& run = *fresh.run;
    if (count == 19) {
      EXPECT_EQ(fresh.platform.screen_text(6, 4, 38), "The following files were not updated: ");
      EXPECT_EQ(fresh.platform.screen_text(6, 6, 7), "D00.OLD");
      EXPECT_EQ(fresh.platform.screen_text(42, 6, 7), "D01.OLD");
      EXPECT_EQ(fresh.platform.screen_text(6, 15, 7), "D18.OLD");
      EXPECT_EQ(run.console.message_line, 15);
      EXPECT_EQ(fresh.platform.script.size(), 1u);  // no page pause
    } else if (count == 20) {
      // The pause came after the 20th name, and went with its key: the
      // window is empty again, row 16 below it too.
      EXPECT_NE(fresh.platform.printed().find("Press a key to continue"), std::string::npos);
      EXPECT_EQ(fresh.platform.screen_text(6, 16, 23), std::string(23, ' '));
      EXPECT_EQ(fresh.platform.screen_text(6, 15, 62), std::string(62, ' '));
      EXPECT_EQ(run.console.message_line, 3);
      EXPECT_TRUE(fresh.platform.script.empty());
    } else {
      EXPECT_EQ(fresh.platform.screen_text(6, 6, 7), "D20.OLD");
      EXPECT_EQ(fresh.platform.screen_text(6, 4, 38), std::string(38, ' '));
      EXPECT_EQ(run.console.message_line, 6);
    }
  }
}

}  // namespace
}  // namespace prtupg
