#include "diskettes/diskette_fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diskettes/diskette_prompt.h"
#include "support/test_world.h"

namespace prtupg {
namespace {

// The fixture's label 2b and drive A: are part of this text, so it must change along with them.
constexpr std::string_view kInsertPrompt =
    "Insert Diskette 2b in drive A: and press any key to continue";
constexpr std::string_view kRetryPrompt = "File not found, press R to retry, X to quit: ";

class DisketteFetchTest : public ::testing::Test {
 protected:
  DisketteFetchTest() {
    diskette_.archive = "FONTS.ARC";
    diskette_.label = "2b";
    // Reads outcome_ when the extractor runs, not now, so a test may still change it before
    // fetch(). The screen has to be sampled here because the unpacking line is blank again once
    // the fetch returns.
    world_.platform.child = [this](FakePlatform& platform, const std::vector<ChildArgument>&) {
      unpacking_line_ = platform.screen_text(6, 8, 18);
      flushed_before_child_ = platform.console_flushes > 0;
      return outcome_;
    };
    // Differs from the 8 that a successful unpacking leaves, so a restored message line can be
    // told from a moved one.
    world_.run->console.message_line = 5;
  }

  StatusCode fetch() { return fetch_from_diskette(world_.run->diskettes, diskette_); }
  FakePlatform& platform() { return world_.platform; }
  void insert_diskette() { platform().put_file("A:\\FONTS.ARC", "archive"); }

  // Both bounds are inclusive: columns 6 to 61 make 61 - 6 + 1 = 56 characters to compare on each
  // row.
  bool rows_blank(int top, int bottom, int left, int right) {
    for (int row = top; row <= bottom; ++row) {
      if (platform().screen_text(left, row, right - left + 1) !=
          std::string(static_cast<size_t>(right - left + 1), ' ')) {
        return false;
      }
    }
    return true;
  }

  TestWorld world_;
  DisketteEntry diskette_;
  ChildOutcome outcome_{ChildOutcome::Kind::kExited, 0};
  std::string unpacking_line_;
  bool flushed_before_child_ = false;
};

TEST_F(DisketteFetchTest, ArchiveInTheDriveIsUnpackedAtOnce) {
  insert_diskette();
  // This key must stay in the script: a fetch that waited for a key would take it, and
  // script.size() would no longer be 1.
  platform().type("k");
  EXPECT_EQ(fetch(), kOk);
  ASSERT_EQ(platform().child_runs.size(), 1u);
  const std::vector<ChildArgument>& argv = platform().child_runs[0];
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0].text, "pkxarc.exe");
  EXPECT_FALSE(argv[0].is_dos_path);
  EXPECT_EQ(argv[1].text, "-r");
  EXPECT_FALSE(argv[1].is_dos_path);
  EXPECT_EQ(argv[2].text, "A:FONTS.ARC");
  EXPECT_TRUE(argv[2].is_dos_path);  // the extractor receives the host path
  EXPECT_EQ(argv[3].text, "*.*");
  EXPECT_FALSE(argv[3].is_dos_path);
  EXPECT_EQ(unpacking_line_, "unpacking files...");
  EXPECT_TRUE(flushed_before_child_);
  // No prompt, no key taken; the unpacking line is blanked afterwards.
  EXPECT_EQ(platform().printed().find("Insert"), std::string::npos);
  EXPECT_EQ(platform().script.size(), 1u);
  EXPECT_TRUE(rows_blank(8, 9, 6, 61));
  EXPECT_EQ(world_.run->console.message_line, 8);
  EXPECT_EQ(platform().open_streams(), 0);
}

TEST_F(DisketteFetchTest, ArchiveIsLookedForInTheDrivesCurrentDirectory) {
  // In DOS a drive letter without a backslash means that drive's current directory, so A:FONTS.ARC
  // reaches A:\DISK\FONTS.ARC here, although the root holds no archive.
  platform().add_directory("A:\\DISK");
  platform().put_file("A:\\DISK\\FONTS.ARC", "archive");
  ASSERT_TRUE(platform().change_directory("A:\\DISK"));
  EXPECT_EQ(fetch(), kOk);
  ASSERT_EQ(platform().child_runs.size(), 1u);
  EXPECT_EQ(platform().child_runs[0][2].text, "A:FONTS.ARC");
}

TEST_F(DisketteFetchTest, InsertPromptDiscardsTypedKeysAndDoesNotEcho) {
  platform().typed_ahead = {'z', 'z'};
  platform().type("%");
  std::string prompt_seen;
  int cursor_row = -1;
  platform().on_key_wait = [&](FakePlatform& p) {
    prompt_seen = p.screen_text(4, 18, static_cast<int>(kInsertPrompt.size()));
    cursor_row = p.cursor_row();
    // The archive appears only during the wait, so the fetch has to look in the drive again after
    // the key, before it may ask to retry.
    insert_diskette();
  };
  EXPECT_EQ(fetch(), kOk);
  EXPECT_EQ(prompt_seen, kInsertPrompt);
  EXPECT_EQ(cursor_row, 18);
  EXPECT_EQ(platform().printed().find('%'), std::string::npos);
  EXPECT_EQ(platform().child_runs.size(), 1u);
  EXPECT_TRUE(rows_blank(18, 22, 0, 78));
}

TEST_F(DisketteFetchTest, RetryPromptRepeatsUntilRorX) {
  // The space answers the insert prompt, q is refused and asked again, and r goes back to the
  // insert prompt. The second space answers that one and x quits, which makes five waits for five
  // keys.
  platform().type(" qr x");
  std::vector<std::string> waits;  // what the screen asked at each wait
  platform().on_key_wait = [&](FakePlatform& p) {
    std::string insert = p.screen_text(4, 18, static_cast<int>(kInsertPrompt.size()));
    std::string retry = p.screen_text(6, 20, static_cast<int>(kRetryPrompt.size()));
    std::string wait = insert == kInsertPrompt ? "insert" : "";
    // The prompt's 45 characters fill columns 6 to 50, so the echoed answer stands in column 51. A
    // refused Q is still there at the next wait, while an accepted R has been blanked with its
    // rows.
    if (retry == kRetryPrompt) wait += "retry" + p.screen_text(51, 20, 1);
    waits.push_back(wait);
  };
  EXPECT_EQ(fetch(), kUserQuit);
  EXPECT_EQ(waits, (std::vector<std::string>{"insert", "retry ", "retryQ", "insert", "retry "}));
  // Every retry key is echoed in capitals with a line end.
  EXPECT_NE(platform().printed().find(std::string(kRetryPrompt) + "Q\n"), std::string::npos);
  EXPECT_NE(platform().printed().find(std::string(kRetryPrompt) + "R\n"), std::string::npos);
  EXPECT_NE(platform().printed().find(std::string(kRetryPrompt) + "X\n"), std::string::npos);
  EXPECT_TRUE(platform().child_runs.empty());
  EXPECT_TRUE(rows_blank(18, 23, 0, 78));
  EXPECT_EQ(world_.run->console.message_line, 5);
}

// With no key scripted, the insert prompt goes on and the retry prompt takes the end of the input
// as X. Without that the retry loop would never finish.
TEST_F(DisketteFetchTest, EndOfInputQuits) {
  EXPECT_EQ(fetch(), kUserQuit);
  EXPECT_TRUE(platform().printed().ends_with(std::string(kRetryPrompt) + "X\n"));
  EXPECT_TRUE(platform().child_runs.empty());
}

TEST_F(DisketteFetchTest, RetryPromptDiscardsTypedKeys) {
  // If this x were not discarded it would be taken as the answer, and the first call would return
  // X instead of R.
  platform().typed_ahead = {'x'};
  platform().type("r");
  EXPECT_EQ(ask_retry_or_quit(*world_.run), 'R');
  EXPECT_NE(platform().printed().find(std::string(kRetryPrompt) + "R\n"), std::string::npos);
  platform().type("X");
  EXPECT_EQ(ask_retry_or_quit(*world_.run), 'X');
  EXPECT_EQ(world_.run->console.message_line, 5);
}

struct OutcomeCase {
  const char* what;
  ChildOutcome outcome;
  StatusCode result;
  bool disk_write_failed;
};

// GoogleTest finds this overload by the argument's type and names a failing case by its text
// instead of dumping its bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.what; }

class DisketteFetchOutcomeTest : public DisketteFetchTest,
                                 public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(DisketteFetchOutcomeTest, MapsTheExtractorsStatus) {
  insert_diskette();
  outcome_ = GetParam().outcome;
  EXPECT_EQ(fetch(), GetParam().result);
  EXPECT_EQ(world_.run->disk_write_failed, GetParam().disk_write_failed);
  EXPECT_TRUE(rows_blank(8, 9, 6, 61));
}

// The kind counts as well as the status: not started with status 0 is still a failure. Of the
// failing statuses here only 7 sets disk_write_failed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DisketteFetchOutcomeTest,
    ::testing::Values(
        OutcomeCase{"unpacked", {ChildOutcome::Kind::kExited, 0}, kOk, false},
        OutcomeCase{"not started", {ChildOutcome::Kind::kNotStarted, 0}, kExtractorFailed, false},
        OutcomeCase{
            "disk full (status 7)", {ChildOutcome::Kind::kExited, 7}, kExtractorFailed, true},
        OutcomeCase{"failed (status 1)", {ChildOutcome::Kind::kExited, 1}, kExtractorFailed, false},
        OutcomeCase{
            "killed (status 255)", {ChildOutcome::Kind::kExited, 255}, kExtractorFailed, false}));

TEST_F(DisketteFetchTest, NullDeviceFailureEndsTheRun) {
  insert_diskette();
  outcome_ = {ChildOutcome::Kind::kNullDeviceFailed, 0};
  EXPECT_EQ(fetch(), kNullDeviceUnavailable);
}

class DisketteArchiveNameTest : public DisketteFetchTest,
                                public ::testing::WithParamInterface<const char*> {};

// Copies stand in both roots and in A:\SUB, so a name wrongly used as a path could find one. No
// key is scripted, so the refused name ends in a quit at the end of the input.
TEST_P(DisketteArchiveNameTest, NameThatIsNoPlainFileNameIsNeverInTheDrive) {
  platform().add_directory("A:\\SUB");
  platform().put_file("A:\\SUB\\FONTS.ARC", "archive");
  platform().put_file("A:\\FONTS.ARC", "archive");
  platform().put_file("C:\\FONTS.ARC", "archive");
  diskette_.archive = GetParam();
  EXPECT_EQ(fetch(), kUserQuit);
  EXPECT_NE(platform().printed().find("Insert Diskette 2b in drive A: "), std::string::npos);
  EXPECT_TRUE(platform().child_runs.empty());
}

// Covers both separators, a drive letter, a trailing dot, an empty name and a base name of nine
// letters, one more than DOS allows.
INSTANTIATE_TEST_SUITE_P(Names, DisketteArchiveNameTest,
                         ::testing::Values("..\\FONTS.ARC", "SUB\\FONTS.ARC", "SUB/FONTS.ARC",
                                           "\\FONTS.ARC", "C:FONTS.ARC", "", "FONTS.ARC.",
                                           "FONTSARCH.ARC"));

TEST_F(DisketteFetchTest, ManyFetchesLeaveNoStreamOpen) {
  insert_diskette();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(fetch(), kOk);
  EXPECT_EQ(platform().child_runs.size(), 200u);
  EXPECT_EQ(platform().open_streams(), 0);
}

}  // namespace
}  // namespace prtupg
