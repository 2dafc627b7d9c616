# A whole run in a real terminal at 80 x 25, the screen checked at every
# stop: the frame, the driver line after a longer name, the last progress
# line, the diskette prompt (its key not echoed), the evaluation, the
# not-updated question with a wrong key and N, the final report and the
# cursor below the frame.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

repeat() { local i; for i in $(seq "$2"); do printf '%s' "$1"; done; }

world="$WORK/world"
make_fetch_world "$world"
tmux_start_program 80 25 "$world" "$PRTUPG C: A:"

# Stopped in LQ1500.DRV, the driver after LASERJET.DRV: EPSFONT.FFF is on
# the diskette, which is not in its drive.
prompt="Insert Diskette 1 in drive A: and press any key to continue"
tmux_wait_text 4 18 "$prompt" || fail "no diskette prompt at row 18, column 4"
check_eq "top-left corner" "╔" "$(tmux_text 4 2 1)"
check_eq "top line" "$(repeat ═ 15)" "$(tmux_text 5 2 15)"
check_eq "title" " Quillan Driver Upgrade Program " "$(tmux_text 20 2 32)"
check_eq "top-right corner" "╗" "$(tmux_text 69 2 1)"
for row in 3 9 16; do
  check_eq "left side, row $row" "║" "$(tmux_text 4 $row 1)"
  check_eq "right side, row $row" "║" "$(tmux_text 69 $row 1)"
done
check_eq "bottom-left corner" "╚" "$(tmux_text 4 17 1)"
check_eq "version" " Version 1.0 " "$(tmux_text 30 17 13)"
check_eq "bottom-right corner" "╝" "$(tmux_text 69 17 1)"
check_eq "driver line" "Updating driver: LQ1500.DRV" "$(tmux_text 6 7 27)"
check_eq "the longer name's end overwritten" "$(blanks 35)" "$(tmux_text 33 7 35)"
check_eq "progress line of the last font group" "working...    +" "$(tmux_text 6 8 15)"
check_eq "nothing after the spinner" "$(blanks 47)" "$(tmux_text 21 8 47)"
check_eq "prompt ends the row" "$(blanks 16)" "$(tmux_text 63 18 16)"

put_diskette_in "$world"
tmux_type k
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no question after the diskette"
check_eq "prompt cleared, its key not echoed" "$(blanks 80)" "$(tmux_text 0 18 80)"
check_eq "prompt key never written" 0 "$(tmux_log_count 'continuek')"
check_eq "evaluation, row 4" "Upgrade process completed, evaluating results..." "$(tmux_text 6 4 48)"
check_eq "evaluation, row 5" "working...    +" "$(tmux_text 6 5 15)"
check_eq "not-updated list, row 6" "One or more of your printer drivers were not successfully" "$(tmux_text 6 6 57)"
check_eq "not-updated list, row 9" "to replace them." "$(tmux_text 6 9 16)"
check_eq "question, row 10" "Would you like to see a list of the files that were not" "$(tmux_text 6 10 55)"
check_eq "cursor after the question" "21 11" "$(tmux_cursor)"

# A key other than Y or N: the echo stays behind the question, which is
# asked again.
tmux_type x
tmux_wait_until '[ "$(tmux_log_count "updated? (Y/N)")" -eq 2 ]' || fail "question not asked again"
check_eq "other key echoed" "updated? (Y/N) x" "$(tmux_text 6 11 16)"
check_eq "still waiting" "" "$(cat "$WORK/status" 2>/dev/null)"

tmux_type n
check_eq "exit status" 0 "$(tmux_wait_exit)"
check_eq "final report on row 12" "Driver upgrade completed." "$(tmux_text 6 12 25)"
check_eq "no code on row 17" "$(repeat ═ 20)" "$(tmux_text 5 17 20)"
check_eq "cursor on a fresh line below the frame" "0 18" "$(tmux_cursor)"
check_eq "rows below the frame empty" "" "$(tmux_screen | sed -n '19,25p' | tr -d ' ')"
check_eq "nothing scrolled" 0 "$(tmux_history_size)"
check "the fetched font file" test -f "$world/C/QUILLDIR/EPSFONT.FFF"
check "the converted driver" test -f "$world/C/QUILLDIR/LQ1500.DRV"
check "the driver not updated" test -f "$world/C/QUILLDIR/DIABLO.OLD"

finish
