# The terminal in a real terminal at 80 x 25: raw (no line mode, no echo)
# while the program waits for a key, and every setting as it was before the
# program after a normal end, after the usage exit 255, and after Ctrl-C at
# a prompt (status 130, no temporary file left behind).
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

initial=$(tmux_default_tty_settings)

# A normal end.
make_sample_world "$WORK/world"
tmux_start_program 80 25 "$WORK/world" "$PRTUPG C: A:"
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
check_eq "raw while waiting" "-icanon -echo " "$(pane_modes)"
tmux_type n
check_eq "normal exit status" 0 "$(tmux_wait_exit)"
check_eq "settings back after a normal end" "$initial" "$(tmux_tty_settings)"
check_eq "line mode and echo back" "icanon echo " "$(pane_modes)"

# The usage exit.
tmux_start_program 80 25 "$WORK/world" "$PRTUPG"
check_eq "usage exit status" 255 "$(tmux_wait_exit)"
check_eq "settings back after exit 255" "$initial" "$(tmux_tty_settings)"

# Ctrl-C at the diskette prompt, in the middle of the conversions. The shell
# that records the status goes on after SIGINT; the program dies of it.
make_fetch_world "$WORK/fetch"
tmux_start_program 80 25 "$WORK/fetch" "trap : INT; $PRTUPG C: A:"
tmux_wait_text 4 18 "Insert Diskette 1 in drive A: and press any key to continue" ||
  fail "no diskette prompt"
check_eq "raw at the prompt" "-icanon -echo " "$(pane_modes)"
tmux_type C-c
check_eq "status after Ctrl-C" 130 "$(tmux_wait_exit)"
check_eq "settings back after Ctrl-C" "$initial" "$(tmux_tty_settings)"
check_eq "no temporary file left" "" "$(cd "$WORK/fetch/C/QUILLDIR" && ls -A | grep -v '^[A-Z0-9$]*\.[A-Z0-9$]*$')"
check "the interrupted driver untouched" cmp -s "$SOURCE_DIR/examples/C/QUILLDIR/LQ1500.DRV" \
  "$WORK/fetch/C/QUILLDIR/LQ1500.DRV"
check "the driver before it converted" test -f "$WORK/fetch/C/QUILLDIR/LASERJET.\$\$\$"

finish
