# The list of drivers not updated in a real terminal at 80 x 25, answered
# with a lower-case y: names two to a row at columns 6 and 42, 20 to a page,
# "Press a key to continue" on row 16, gone with its key; with 21 names the
# last one alone on the second page, with exactly 20 an empty window, and
# the final report on the row after the last name.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux


# The sample world (DIABLO.DRV is not updated) with more drivers whose
# printer is unknown: $2 names in all, DIABLO.OLD first.
make_list_world() {
  local dir=$1 i
  make_sample_world "$dir"
  for i in $(seq 1 $(($2 - 1))); do
    write_driver "$dir/C/QUILLDIR/$(printf 'NOPRN%03d.DRV' "$i")" Nobody Nothing
  done
}
name_of() { [ "$1" -eq 0 ] && echo DIABLO.OLD || printf 'NOPRN%03d.OLD' "$1"; }

# Checks the names FIRST.. of a page: slot k at column 6 + 36 (k mod 2),
# row 6 + k div 2, nothing just left of it.
check_page() {  # check_page FIRST COUNT
  local k name column row
  for k in $(seq 0 $(($2 - 1))); do
    name=$(name_of $(($1 + k)))
    column=$((6 + 36 * (k % 2)))
    row=$((6 + k / 2))
    check_eq "name $name at $column,$row" "$name" "$(tmux_text $column $row ${#name})"
    check_eq "blank before $name" " " "$(tmux_text $((column - 1)) $row 1)"
  done
}

# Checks that rows FROM..TO of the window (columns 6 to 67) are blank.
check_window_blank() {  # check_window_blank FROM TO
  local row
  for row in $(seq "$1" "$2"); do
    check_eq "row $row blank" "$(blanks 62)" "$(tmux_text 6 $row 62)"
  done
}

answer_yes() {
  tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
  tmux_type y
  tmux_wait_text 6 16 "Press a key to continue" || fail "no page pause on row 16"
  check_eq "heading on row 4" "The following files were not updated: " "$(tmux_text 6 4 38)"
  check_eq "row 5 empty" "$(blanks 62)" "$(tmux_text 6 5 62)"
  check_page 0 20
}

# 21 names: the 21st alone on the second page.
make_list_world "$WORK/w21" 21
tmux_start_program 80 25 "$WORK/w21" "$PRTUPG C: A:"
answer_yes
tmux_type ' '
check_eq "exit status with 21 names" 0 "$(tmux_wait_exit)"
check_eq "21st name at column 6, row 6" "NOPRN020.OLD" "$(tmux_text 6 6 12)"
check_eq "nothing beside it" "$(blanks 26)" "$(tmux_text 42 6 26)"
check_eq "no heading on the second page" "$(blanks 62)" "$(tmux_text 6 4 62)"
check_eq "no stale pause on row 16" "$(blanks 23)" "$(tmux_text 6 16 23)"
check_eq "final report after the last name" "Driver upgrade completed." "$(tmux_text 6 7 25)"
check_window_blank 8 15
check_eq "cursor on a fresh line below the frame" "0 18" "$(tmux_cursor)"

# Exactly 20: after the pause the window is empty and the report on row 4.
make_list_world "$WORK/w20" 20
tmux_start_program 80 25 "$WORK/w20" "$PRTUPG C: A:"
answer_yes
tmux_type ' '
check_eq "exit status with 20 names" 0 "$(tmux_wait_exit)"
check_eq "final report on row 4" "Driver upgrade completed." "$(tmux_text 6 4 25)"
check_window_blank 5 15
check_eq "no stale pause after the last page" "$(blanks 23)" "$(tmux_text 6 16 23)"
check_eq "cursor on a fresh line below the frame" "0 18" "$(tmux_cursor)"

finish
