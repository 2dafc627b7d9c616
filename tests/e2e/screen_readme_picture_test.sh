# The picture of the screen in README.md is what the sample run leaves in a
# terminal of 80 x 25 after the answer N.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
require_tmux

make_sample_world "$WORK/world"
tmux_start_program 80 25 "$WORK/world" "$PRTUPG C: A:"
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
tmux_type n
check_eq "exit status" 0 "$(tmux_wait_exit)"
screen=$(tmux_screen | sed -n '1,18p' | sed 's/ *$//')
# The first code block of the README.
picture=$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$SOURCE_DIR/README.md")
check_eq "README picture" "$screen" "$picture"

finish
