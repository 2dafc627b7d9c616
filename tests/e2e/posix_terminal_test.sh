#!/usr/bin/env bash
# The POSIX platform in a real terminal (tmux, 80x25, UTF-8): platform_demo
# draws a frame and texts, reads a key with echo and exits; the frame's
# glyphs must stand at their cells, the key must be echoed after the prompt,
# and the terminal's settings must be back afterwards, also when Ctrl-C ends
# the program (status 130).
# Arguments: the prtupg binary, the pkxarc binary, the source folder.
set -u
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipping the terminal test"
  exit 77
fi
demo="$(cd "$(dirname "$1")" && pwd)/platform_demo"
if [ ! -x "$demo" ]; then
  echo "FAIL: no platform_demo beside $1"
  exit 1
fi

socket="prtupg-posix-test-$$"
work=$(mktemp -d)
tmux_() { tmux -f /dev/null -L "$socket" "$@"; }
trap 'tmux_ kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Waits (up to 10 s) until the file exists.
wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits (up to 10 s) until the screen shows the text.
wait_for_screen() {
  for _ in $(seq 100); do
    tmux_ capture-pane -p -t demo | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# The character at a column and row (from 0) of the captured screen.
cell() {
  local line
  line=$(sed -n "$(($2 + 1))p" "$work/screen")
  printf '%s' "${line:$1:1}"
}

expect_cell() {
  local got
  got=$(cell "$1" "$2")
  [ "$got" = "$3" ] || fail "cell $1,$2 shows '$got', not '$3'"
}

expect_text() {
  local line
  line=$(sed -n "$(($2 + 1))p" "$work/screen")
  [ "${line:$1:${#3}}" = "$3" ] || fail "row $2 from column $1 shows '${line:$1:${#3}}', not '$3'"
}

expect_terminal_restored() {
  wait_for_file "$1" || { fail "no stty output in $1"; return; }
  grep -qE '(^| )icanon( |;|$)' "$1" || fail "icanon is not set again ($1)"
  grep -qE '(^| )echo( |;|$)' "$1" || fail "echo is not set again ($1)"
}

tmux_ new-session -d -x 80 -y 25 -s demo -c "$work" "env PS1='$ ' sh" || {
  fail "tmux could not start"
  exit 1
}
tmux_ set-option -g status off >/dev/null
tmux_ resize-window -t demo -x 80 -y 25 >/dev/null 2>&1

# A key read with echo, then a normal exit.
tmux_ send-keys -t demo "clear; '$demo'; echo \$? > status1; stty -a > stty1" Enter
wait_for_screen "Press a key:" || fail "the demo shows no prompt"
# While the demo waits, the terminal is in raw mode.
stty -a < "$(tmux_ display-message -p -t demo '#{pane_tty}')" > "$work/stty-raw"
grep -qE '(^| )-icanon( |;|$)' "$work/stty-raw" || fail "icanon is set while the demo waits"
grep -qE '(^| )-echo( |;|$)' "$work/stty-raw" || fail "echo is set while the demo waits"
tmux_ send-keys -t demo x
wait_for_file "$work/status1" || fail "the demo did not end"
tmux_ capture-pane -p -t demo > "$work/screen"

expect_cell 4 2 "╔"
expect_cell 40 2 "╗"
expect_cell 4 8 "╚"
expect_cell 40 8 "╝"
for column in 5 22 39; do
  expect_cell "$column" 2 "═"
  expect_cell "$column" 8 "═"
done
for row in 3 5 7; do
  expect_cell 4 "$row" "║"
  expect_cell 40 "$row" "║"
done
expect_text 6 3 "Platform demo"
# Control bytes show as glyphs; the escape sequence did not clear the screen.
expect_text 6 4 "Bytes: ☺←[2J⌂ß"
expect_text 6 6 "Press a key: x"
expect_text 6 7 "Done."
[ "$(cat "$work/status1")" = 0 ] || fail "the demo's status is $(cat "$work/status1"), not 0"
expect_terminal_restored "$work/stty1"

# Ctrl-C at the prompt: the terminal is put back, the status is 130. The
# shell that records the status catches SIGINT (a caught signal is the
# default again in the demo), so it goes on after the demo's death.
tmux_ send-keys -t demo "clear; sh -c 'trap : INT; \"\$0\"; echo \$? > status2; stty -a > stty2' '$demo'" Enter
wait_for_screen "Press a key:" || fail "the demo shows no prompt the second time"
tmux_ send-keys -t demo C-c
wait_for_file "$work/status2" || fail "Ctrl-C did not end the demo"
[ "$(cat "$work/status2")" = 130 ] || fail "after Ctrl-C the status is $(cat "$work/status2"), not 130"
expect_terminal_restored "$work/stty2"

if [ "$failures" -ne 0 ]; then
  echo "--- last screen:"
  cat "$work/screen"
  exit 1
fi
echo "terminal test passed"
