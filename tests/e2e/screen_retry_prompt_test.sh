# The diskette prompts in a real terminal at 80 x 25, answered R and then X:
# the insert prompt at row 18 column 4, the retry prompt at row 20 column 6
# with its key echoed in capitals, the insert prompt again after R, and
# after X the run ends with -121 (PRINTER.MFG cannot be had), the code on
# the frame's bottom line.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux


world="$WORK/world"
make_sample_world "$world"
rm "$world/C/QUILLDIR/PRINTER.MFG" "$world/A/DISK1.ARC"
tmux_start_program 80 25 "$world" "$PRTUPG C: A:"

insert="Insert Diskette 1 in drive A: and press any key to continue"
retry="File not found, press R to retry, X to quit: "
tmux_wait_text 4 18 "$insert" || fail "no insert prompt at row 18, column 4"
check_eq "no driver started yet" "$(blanks 62)" "$(tmux_text 6 7 62)"
tmux_type k
tmux_wait_text 6 20 "$retry" || fail "no retry prompt at row 20, column 6"
check_eq "insert prompt cleared" "$(blanks 80)" "$(tmux_text 0 18 80)"
check_eq "retry prompt from column 6" "$(blanks 6)" "$(tmux_text 0 20 6)"
check_eq "cursor behind the retry prompt" "51 20" "$(tmux_cursor)"

# Another key: echoed in capitals, the prompt asked again on the same row.
tmux_type q
tmux_wait_until '[ "$(tmux_log_count "$retry")" -eq 2 ]' || fail "retry prompt not asked again"
check_eq "other key echoed in capitals" "${retry}Q" "$(tmux_text 6 20 46)"

# R: the echo, then the insert prompt again.
tmux_type r
tmux_wait_until '[ "$(tmux_log_count "$insert")" -eq 2 ]' || fail "no insert prompt after R"
tmux_wait_text 4 18 "$insert"
check_eq "R echoed in capitals" 1 "$(tmux_log_count "${retry}R")"
check_eq "retry prompt cleared" "$(blanks 80)" "$(tmux_text 0 20 80)"
tmux_type k
tmux_wait_until '[ "$(tmux_log_count "$retry")" -eq 3 ]' || fail "no retry prompt after the second insert prompt"

# X: quit; the manufacturers file cannot be had.
tmux_type x
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
check_eq "X echoed in capitals" 1 "$(tmux_log_count "${retry}X")"
check_eq "failure, row 18" "Unable to find printer manufacturers file (PRINTER.MFG)" "$(tmux_text 6 18 55)"
check_eq "failure, row 20" "Upgrade program terminated." "$(tmux_text 6 20 27)"
tmux_type n
check_eq "exit status" 2 "$(tmux_wait_exit)"
check_eq "final report" "Driver upgrade terminated before successful completion." "$(tmux_text 6 12 55)"
check_eq "code on row 17 over the frame" "╚═ (-121) ═" "$(tmux_text 4 17 11)"
check_eq "cursor on a fresh line below the failure" "0 21" "$(tmux_cursor)"
check_eq "nothing scrolled" 0 "$(tmux_history_size)"
check "code in the log" grep -qF "MYEXIT =  : -121" "$world/C/QUILLDIR/DRVERR.LST"
check "drivers kept as .OLD" test -f "$world/C/QUILLDIR/STANDARD.OLD"

finish
