# A terminal of 80 x 24, one row short of the PC's screen: the screen is
# blanked down to row 50, which the terminal clips, so the frame is drawn
# where it belongs and nothing scrolls, in a whole run and in a run that
# uses the rows below the frame for its prompts and messages.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

check_frame() {
  check_eq "$1: rows above the frame blank" "$(blanks 80)$(blanks 80)" "$(tmux_text 0 0 80)$(tmux_text 0 1 80)"
  check_eq "$1: top line with the title" "╔═══════════════ Quillan Driver Upgrade Program" "$(tmux_text 4 2 47)"
  check_eq "$1: top-right corner" "╗" "$(tmux_text 69 2 1)"
  check_eq "$1: bottom-left corner" "╚" "$(tmux_text 4 17 1)"
  check_eq "$1: version" " Version 1.0 " "$(tmux_text 30 17 13)"
  check_eq "$1: bottom-right corner" "╝" "$(tmux_text 69 17 1)"
  check_eq "$1: nothing scrolled" 0 "$(tmux_history_size)"
}

# The sample run, listing the driver not updated.
make_sample_world "$WORK/world"
tmux_start_program 80 24 "$WORK/world" "$PRTUPG C: A:"
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
check_frame "at the question"
tmux_type y
check_eq "sample run exit status" 0 "$(tmux_wait_exit)"
check_eq "the name" "DIABLO.OLD" "$(tmux_text 6 6 10)"
check_eq "final report" "Driver upgrade completed." "$(tmux_text 6 7 25)"
check_frame "at the end"
check_eq "cursor on a fresh line below the frame" "0 18" "$(tmux_cursor)"
check "the warning on standard error" grep -qxF "prtupg: terminal 80x24 is smaller than the 80x25 screen; the rest is not shown" "$WORK/stderr"

# The diskette prompts and the failure below the frame, with the code.
make_sample_world "$WORK/retry"
rm "$WORK/retry/C/QUILLDIR/PRINTER.MFG" "$WORK/retry/A/DISK1.ARC"
tmux_start_program 80 24 "$WORK/retry" "$PRTUPG C: A:"
tmux_wait_text 4 18 "Insert Diskette 1 in drive A: and press any key to continue" ||
  fail "no insert prompt"
check_frame "at the insert prompt"
tmux_type k
tmux_wait_text 6 20 "File not found, press R to retry, X to quit: " || fail "no retry prompt"
tmux_type x
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
tmux_type n
check_eq "failed run exit status" 2 "$(tmux_wait_exit)"
check_eq "failure, row 18" "Unable to find printer manufacturers file (PRINTER.MFG)" "$(tmux_text 6 18 55)"
check_eq "failure, row 20" "Upgrade program terminated." "$(tmux_text 6 20 27)"
check_eq "code on row 17" " (-121) " "$(tmux_text 6 17 8)"
check_frame "after the failure"
check_eq "cursor on a fresh line below the failure" "0 21" "$(tmux_cursor)"

finish
