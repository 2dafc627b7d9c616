# The unpacking in a real terminal at 80 x 25: with the right diskette in
# its drive no prompt comes, "unpacking files..." stands on row 8 while the
# extractor runs, and nothing the extractor writes to its standard output
# (text, or an escape sequence that would clear the screen) ever reaches the
# terminal; the program's own output after the fetch does.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

world="$WORK/world"
make_sample_world "$world"  # HPSOFT.LST, for LASERJET.DRV, is on the diskette
install_talking_extractor
touch "$WORK/hold"
# The program alone, so that the stand-in on PATH is the extractor it runs.
TMUX_PATH="$WORK/fakebin:$BIN_DIR" tmux_start_program 80 25 "$world" "$(program_alone) C: A:"

tmux_wait_until '[ -e "$WORK/extractor-started" ]' || fail "the extractor did not start"
tmux_wait_text 6 8 "unpacking files..." || fail "no unpacking line on row 8"
check_eq "driver line" "Updating driver: LASERJET.DRV" "$(tmux_text 6 7 29)"
check_eq "no diskette prompt" "" "$(tmux_screen | sed -n '19,25p' | tr -d ' ')"
check_eq "frame intact" "╔" "$(tmux_text 4 2 1)"
rm "$WORK/hold"

tmux_wait_text 6 11 "updated? (Y/N) " || fail "no question after the unpacking"
tmux_type n
check_eq "exit status" 0 "$(tmux_wait_exit)"
check_eq "final report" "Driver upgrade completed." "$(tmux_text 6 12 25)"
check_eq "extractor's text never on the terminal" 0 "$(grep -c "$FAKE_EXTRACTOR_TEXT" "$WORK/tty.log")"
check_eq "extractor's own messages never on the terminal" 0 "$(grep -c "Extracting" "$WORK/tty.log")"
check_eq "no screen clearing sequence on the terminal" 0 "$(grep -c $'\e\\[2J' "$WORK/tty.log")"
after_fetch=$(tmux_plain_log | tr -d '\n' | sed 's/.*unpacking files\.\.\.//' | grep -o 'working\.\.\.' | wc -l)
check "the progress lines after the fetch reached the terminal" test "$after_fetch" -ge 5
check "the soft-font list unpacked" test -f "$world/C/QUILLDIR/HPSOFT.LST"

finish
