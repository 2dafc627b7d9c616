# The start-up screens in a real terminal at 80 x 25: the frame, the title,
# the usage, and the terminal left usable.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
require_tmux

mkdir -p "$WORK/world"
tmux_start_program 80 25 "$WORK/world" "$PRTUPG"
check_eq "usage exit status" 255 "$(tmux_wait_exit)"
check_eq "top-left corner" "╔" "$(tmux_text 4 2 1)"
check_eq "top line" "═══" "$(tmux_text 5 2 3)"
check_eq "top-right corner" "╗" "$(tmux_text 69 2 1)"
check_eq "title" " Quillan Driver Upgrade Program " "$(tmux_text 20 2 32)"
check_eq "version" " Version 1.0 " "$(tmux_text 30 17 13)"
check_eq "left side" "║" "$(tmux_text 4 9 1)"
check_eq "bottom-left corner" "╚" "$(tmux_text 4 17 1)"
check_eq "usage row 9" "Please specify hard disk and floppy drive designators." "$(tmux_text 6 9 54)"
check_eq "usage row 10" "For example, enter PRTUPG C: A:" "$(tmux_text 6 10 31)"
check_eq "usage row 11" "to upgrade the drivers on C: from diskettes on A:" "$(tmux_text 6 11 49)"

# The shell is usable afterwards: echo and line mode are back.
tmux_start 80 25 "$WORK/world"
tmux_run "$PRTUPG; clear"
# The program has ended once the cleared screen shows the prompt alone.
tmux_wait_until '[ "$(tmux_screen | head -n 1)" == "\$" ]' || fail "the program did not end"
tmux_run "stty -a | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo"
tmux_wait_for "icanon" || fail "stty did not answer"
check "line mode and echo restored" bash -c "tmux -L $TMUX_SOCKET -f /dev/null capture-pane -p -t e2e | grep -qE '^icanon echo'"

# A missing catalogue: the message below the frame and the code on row 17.
tmux_start_program 80 25 "$WORK/world" "$PRTUPG C: A:"
check_eq "missing catalogue exit status" 2 "$(tmux_wait_exit)"
check_eq "message row 18" "The file PRTUPG.001 is missing.  Please copy it onto the" "$(tmux_text 6 18 56)"
check_eq "code on row 17" " (-98) " "$(tmux_text 6 17 7)"

finish
