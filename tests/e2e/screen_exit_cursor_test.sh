# Where the program leaves the cursor in a real terminal at 80 x 25: at the
# start of a fresh line below everything it drew, after a normal end, after
# the usage exit, after Ctrl-C at the diskette prompt below the frame, and
# after a run that ends with -110 (no pkxarc on PATH). With standard error
# on the same terminal, the reports come below the screen and the cursor
# below them, after a normal end and after Ctrl-C.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

# The run ends at the not-updated question, answered n.
answer_n() {
  tmux_wait_text 6 11 "updated? (Y/N) " || fail "$1: no not-updated question"
  tmux_type n
}
# Ctrl-C at the insert prompt on row 18.
interrupt_at_prompt() {
  tmux_wait_text 4 18 "Insert Diskette 1 in drive A: and press any key to continue" ||
    fail "$1: no diskette prompt"
  tmux_type C-c
}

# label | world | PATH of the program | arguments | how the run ends | exit status | cursor
cases=(
  "normal end|make_sample_world|$BIN_DIR|C: A:|answer_n|0|0 18"
  "usage exit|make_sample_world|$BIN_DIR||true|255|0 18"
  "Ctrl-C at the diskette prompt|make_fetch_world|$BIN_DIR|C: A:|interrupt_at_prompt|130|0 19"
  "-110 without pkxarc|make_sample_world|/nonexistent|C: A:|answer_n|2|0 18"
)
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r label world search args ending want cursor <<<"$row"
  n=$((n + 1))
  "$world" "$WORK/world$n"
  TMUX_PATH=$search tmux_start_program 80 25 "$WORK/world$n" "trap : INT; $PRTUPG $args"
  "$ending" "$label"
  check_eq "$label: exit status" "$want" "$(tmux_wait_exit)"
  check_eq "$label: cursor at the start of the row below the screen" "$cursor" "$(tmux_cursor)"
done
check_eq "-110 without pkxarc: the code shown" " (-110) " "$(tmux_text 6 17 8)"
check "-110 without pkxarc: the cause on standard error" \
  grep -qxF "prtupg: pkxarc: not found in PATH; A:DISK1.ARC was not unpacked" "$WORK/stderr"

# Standard error on the terminal: the reports wait for the end and stand
# below the screen, the frame where it was; the cursor below them.
make_sample_world "$WORK/shared"
TMUX_STDERR=terminal tmux_start_program 80 25 "$WORK/shared" "$PRTUPG C: A:"
answer_n "reports on the terminal"
check_eq "reports on the terminal: exit status" 0 "$(tmux_wait_exit)"
check_eq "reports on the terminal: the summary below the frame" "prtupg: 4 of 5 drivers converted, 1 not: DIABLO.DRV (-122)" \
  "$(tmux_text 0 18 58)"
check_eq "reports on the terminal: the frame in place" "╚" "$(tmux_text 4 17 1)"
check_cursor_on_fresh_line "reports on the terminal: cursor below them"

# Ctrl-C with standard error on the terminal: the interruption note,
# which waited, comes below the screen, the cursor below it. (A terminal
# one row short of the screen is warned about before the screen is drawn.)
make_fetch_world "$WORK/short"
TMUX_STDERR=terminal tmux_start_program 80 24 "$WORK/short" "trap : INT; $PRTUPG C: A:"
interrupt_at_prompt "Ctrl-C, standard error on the terminal"
check_eq "Ctrl-C, standard error on the terminal: exit status" 130 "$(tmux_wait_exit)"
# The lines below the prompt, wrapped ones joined.
below=$(tmux_cmd capture-pane -p -J -t e2e | sed 's/ *$//' | sed -n '/^    Insert Diskette/,$p' | sed 1d)
check_eq "Ctrl-C, standard error on the terminal: the interruption note below the prompt" \
  "prtupg: interrupted while converting: in $WORK/short/C/QUILLDIR each driver is complete, as NAME.DRV (not yet converted) or NAME.\$\$\$ (converted)
prtupg: the same command again completes the work: prtupg C: A:" "$(sed '/^$/d' <<<"$below")"
check_cursor_on_fresh_line "Ctrl-C, standard error on the terminal: cursor below them"
finish
