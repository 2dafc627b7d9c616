# The closing summary of a run with hundreds of drivers not converted keeps
# to a few short lines (counts by code, the first names, where the rest
# are, the way back), compared with a golden file; in a terminal of
# 80 x 25 that standard error shares with the screen, the final screen
# stands whole above it. UPDATE_GOLDEN=1 writes the files anew.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"

# 600 generated drivers; the makers Epson and Okidata renamed in
# PRINTER.MFG, so that their drivers fail with -122 beside those that fail
# with -116: 272 drivers not converted, STANDARD.DRV among them.
make_failing_world() {  # make_failing_world DIR
  rm -rf "$1"
  python3 "$SOURCE_DIR/tests/e2e/lib/driver_world.py" "$1" --drivers 600 >/dev/null
  sed -i 's/"Epson"/"Epsilon"/; s/"Okidata"/"Okidato"/' "$1/C/QUILLDIR/PRINTER.MFG"
}

world="$WORK/world"
make_failing_world "$world"
run_prtupg_in "$world" C: A:
check_eq "exit status" 2 "$STATUS"
summary=$(sed "s|$WORK|WORK|g" "$WORK/stderr")
compare_golden summary_many_failures.txt "$summary"
check "at most 8 lines" [ "$(wc -l <"$WORK/stderr")" -le 8 ]
check "about 640 bytes at most" [ "$(wc -c <"$WORK/stderr")" -le 640 ]
check_eq "every driver not converted is in the log" 272 "$(grep -c '\.DRV : ' "$world/C/QUILLDIR/DRVERR.LST")"

# The same run in a terminal of 80 x 25 with standard error on it: the
# frame from its top line to the code on its bottom line, then the summary.
require_tmux
make_failing_world "$world"
TMUX_STDERR=terminal tmux_start_program 80 25 "$world" "$PRTUPG C: A:"
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
tmux_type n
check_eq "terminal: exit status" 2 "$(tmux_wait_exit)"
# The lines as written, wrapped lines joined (the folder's name varies).
compare_golden summary_screen_80x25.txt \
  "$(tmux_cmd capture-pane -p -J -t e2e | sed "s|$WORK|WORK|g; s/ *$//")"
# The last line's line feed scrolls the blank top row away, no more.
screen=$(tmux_screen)
top=$(grep -n '╔' <<<"$screen" | cut -d: -f1)
bottom=$(grep -n '╚' <<<"$screen" | cut -d: -f1)
check_eq "terminal: the whole frame shown, one row from the top" "2 16" "$([ -n "$top" ] && echo "$top $((bottom - top + 1))")"
check_eq "terminal: the code on the frame's bottom line" " (-122) " "$(tmux_text 6 $((bottom - 1)) 8)"
check_eq "terminal: the summary below it, to the last row" "prtupg: to give them back their .DRV names: prtupg --restore C:" \
  "$(sed -n 24p <<<"$screen")"
finish
