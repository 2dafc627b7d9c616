# Where the lines beside the screen go while the run waits at a diskette
# prompt in a terminal one row short of the screen: with standard error on
# a file or on another terminal, the warning about the terminal's size and
# the note of which folder drive A: is and which archive is wanted are
# there at once; on the screen's own terminal the warning is scrolled
# above the screen before it is drawn, the note is left out, and the
# screen stands where it always does.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

warning="prtupg: terminal 80x24 is smaller than the 80x25 screen; the rest is not shown"
prompt="Insert Diskette 1 in drive A: and press any key to continue"
w="$WORK/world"
note="prtupg: waiting for diskette 1: the run looks for DISK1.ARC in $w/A (drive A:, ./A)"
frame_in_place() {  # frame_in_place LABEL
  check_eq "$1: the frame in place" "╔ ╚" "$(tmux_text 4 2 1) $(tmux_text 4 17 1)"
}

# Standard error on a file.
make_fetch_world "$w"
tmux_start_program 80 24 "$w" "trap : INT; $PRTUPG C: A:"
tmux_wait_text 4 18 "$prompt" || fail "file: no prompt"
check_eq "file: the warning and the note while the prompt waits" "$warning
$note" "$(cat "$WORK/stderr")"
frame_in_place "file"
tmux_type C-c
check_eq "file: Ctrl-C" 130 "$(tmux_wait_exit)"

# Standard error on the terminal of a second window.
make_fetch_world "$w"
tmux_new_server
tmux_cmd new-session -d -s e2e -x 80 -y 24 -c "$w" "sleep 600"
tmux_cmd new-window -d -t e2e:1 "sleep 600"
other=$(tmux_cmd display-message -p -t e2e:1 '#{pane_tty}')
tmux_cmd respawn-pane -k -t e2e:0 "env -i HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 TZ=UTC PATH=$BIN_DIR:/usr/bin:/bin $PRTUPG C: A: 2>$other; sleep 600"
tmux_wait_text 4 18 "$prompt" || fail "other terminal: no prompt"
check_eq "other terminal: the warning and the note there at once" "$warning
$note" "$(tmux_cmd capture-pane -p -J -t e2e:1 | sed '/^$/d; s/ *$//')"
check_eq "other terminal: nothing of them on the screen's terminal" 0 \
  "$(tmux_cmd capture-pane -p -S - -t e2e:0 | grep -c '^prtupg:')"
frame_in_place "other terminal"
tmux_cmd send-keys -t e2e:0 C-c

# Standard error on the screen's terminal.
make_fetch_world "$w"
TMUX_STDERR=terminal tmux_start_program 80 24 "$w" "trap : INT; $PRTUPG C: A:"
tmux_wait_text 4 18 "$prompt" || fail "same terminal: no prompt"
frame_in_place "same terminal"
check_eq "same terminal: the warning above the screen, in the history" "$warning" \
  "$(tmux_cmd capture-pane -p -S - -E -1 -t e2e | grep '^prtupg:')"
check_eq "same terminal: the warning was written before the screen" "$warning" \
  "$(tmux_plain_log | grep -m1 -E '^prtupg:|╔' | tr -d '\r')"
check_eq "same terminal: no note" 0 "$(tmux_log_count "waiting for diskette")"
tmux_type C-c
check_eq "same terminal: Ctrl-C" 130 "$(tmux_wait_exit)"
finish
