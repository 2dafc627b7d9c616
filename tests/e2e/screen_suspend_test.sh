# Ctrl-Z at a prompt in a real terminal at 80 x 25, under a shell with job
# control: while the program is stopped the terminal has its settings back
# (line mode and echo), and after fg the program's own settings are in
# force again (a key answers at once), the screen the shell wrote over is
# drawn anew, and the run ends normally.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
require_tmux

make_sample_world "$WORK/world"
tmux_start 80 25 "$WORK/world"
# No line editing: the shell leaves the terminal's settings as it finds them.
tmux_run "set +o emacs +o vi; clear"
tmux_run "$PRTUPG C: A:"
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"

tmux_type C-z
tmux_wait_for "Stopped" || fail "Ctrl-Z did not stop the program"
check_eq "line mode and echo while stopped" "icanon echo " "$(pane_modes)"

tmux_run "fg"
tmux_wait_until '! tmux_screen | grep -q Stopped' || fail "the screen was not drawn anew"
check_eq "raw again after fg" "-icanon -echo " "$(pane_modes)"
check_eq "question, row 10" "Would you like to see a list of the files that were not" "$(tmux_text 6 10 55)"
check_eq "question, row 11" "updated? (Y/N) " "$(tmux_text 6 11 15)"
for row in 12 13 14; do
  check_eq "row $row as the program drew it" "    ║$(printf '%62s' '')  ║" "$(tmux_text 0 $row 70)"
done
check_eq "title" " Quillan Driver Upgrade Program " "$(tmux_text 20 2 32)"
check_eq "below the frame blank" "" "$(tmux_screen | sed -n '19,25p' | tr -d ' ')"

tmux_type n
tmux_wait_text 6 12 "Driver upgrade completed." || fail "the key did not answer at once"
check_eq "the key answered" "updated? (Y/N) n" "$(tmux_text 6 11 16)"
tmux_run 'echo status=$?'  # fg's status is the program's
tmux_wait_for "status=0" || fail "the program's status after fg is not 0"
check "converted" test -f "$WORK/world/C/QUILLDIR/DIABLO.OLD"

finish
