# Whole runs in real terminals of other sizes than 80 x 25: 24 rows, 132
# columns, and a small one that clips the screen. The screen keeps its
# place at the top left, nothing is drawn beyond its 80 columns, the run
# completes, and a terminal smaller than the screen is warned about.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
require_tmux

session=0
for size in "80 24" "132 40" "40 12"; do
  read -r columns rows <<<"$size"
  session=$((session + 1))
  world="$WORK/world$session"
  make_sample_world "$world"
  tmux_start_program "$columns" "$rows" "$world" "$PRTUPG C: A:"
  # DIABLO has no model: the question about the drivers not updated.
  tmux_wait_for "updated? (Y/N)" || fail "$size: no question"
  check_eq "$size: top-left corner" "╔" "$(tmux_text 4 2 1)"
  check_eq "$size: title" " Quillan Driver Upg" "$(tmux_text 20 2 19)"
  tmux_type n
  check_eq "$size: exit status" 0 "$(tmux_wait_exit)"
  # At the end the cursor goes to a fresh line below the screen (in the
  # small one the last row holds text, so the screen moves up a row), and
  # a terminal smaller than the screen was warned about.
  check_cursor_on_fresh_line "$size: cursor on a fresh line"
  warnings=$(grep -c "is smaller than the 80x25 screen" "$WORK/stderr")
  if [ "$columns" -lt 80 ] || [ "$rows" -lt 25 ]; then
    check_eq "$size: one warning" 1 "$warnings"
  else
    check_eq "$size: no warning" 0 "$warnings"
  fi
  if [ "$rows" -ge 24 ]; then
    check_eq "$size: bottom-left corner" "╚" "$(tmux_text 4 17 1)"
    check_eq "$size: completed" "Driver upgrade completed." "$(tmux_text 6 12 25)"
    check_eq "$size: the converted drivers" "" "$(cd "$world/C/QUILLDIR" && ls STANDARD.\$\$\$ DIABLO.DRV 2>/dev/null)"
  fi
  if [ "$columns" -gt 80 ]; then
    beyond=$(tmux_screen | python3 -c 'import sys; print("".join(l.rstrip("\n")[80:] for l in sys.stdin).strip())')
    check_eq "$size: nothing beyond column 80" "" "$beyond"
    check_eq "$size: right side of the frame" "╗" "$(tmux_text 69 2 1)"
  fi
  if [ "$columns" -lt 80 ]; then
    check_eq "$size: the frame clipped at the terminal's edge" "$columns" \
      "$(tmux_screen | python3 -c 'import sys; print(max(len(l.rstrip("\n")) for l in sys.stdin))')"
  fi
done
finish
