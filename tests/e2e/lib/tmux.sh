# Helpers for tests of the screen in a real terminal (tmux).
# Each session gets a server of its own: a server that was just told to
# exit may still answer on its socket for a moment and take a new session
# down with it.
TMUX_SOCKET="prtupg-e2e-$$-0"
tmux_servers=0
tmux_cmd() { tmux -L "$TMUX_SOCKET" -f /dev/null "$@"; }
tmux_new_server() {
  tmux_cmd kill-server 2>/dev/null
  tmux_servers=$((tmux_servers + 1))
  TMUX_SOCKET="prtupg-e2e-$$-$tmux_servers"
}
tmux_kill_servers() {
  local i
  for i in $(seq 0 "$tmux_servers"); do tmux -L "prtupg-e2e-$$-$i" kill-server 2>/dev/null; done
}
require_tmux() {
  if ! command -v tmux >/dev/null; then
    echo "skipped: tmux is not installed"
    exit 77
  fi
  cleanup_hooks+=("tmux_kill_servers")
}

# Starts a shell in a detached session of the given size, in directory $3.
tmux_start() {  # tmux_start COLUMNS ROWS DIR
  tmux_new_server
  tmux_cmd new-session -d -s e2e -x "$1" -y "$2" -c "$3" \
    "env -i HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC PATH=$BIN_DIR:/usr/bin:/bin HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile"
  tmux_cmd set-option -t e2e remain-on-exit on >/dev/null
  sleep 0.3
}
tmux_type() { tmux_cmd send-keys -t e2e "$@"; }
tmux_run() { tmux_cmd send-keys -t e2e -l "$1"; tmux_cmd send-keys -t e2e Enter; }
tmux_screen() { tmux_cmd capture-pane -p -t e2e; }
# The text of screen row ROW (0-based) from column COL, LEN characters;
# cells never written count as blanks.
tmux_text() {  # tmux_text COL ROW LEN
  local line short
  line=$(tmux_screen | sed -n "$(($2 + 1))p")
  short=$(($1 + $3 - ${#line}))
  [ "$short" -gt 0 ] && line+=$(printf '%*s' "$short" '')
  printf '%s' "${line:$1:$3}"
}
tmux_cursor() { tmux_cmd display-message -p -t e2e '#{cursor_x} #{cursor_y}'; }
# Whether the pane's terminal has line mode and echo on: "icanon echo " or
# "-icanon -echo ", as stty -a shows them.
pane_modes() {
  stty -a <"$(tmux_cmd display-message -p -t e2e '#{pane_tty}')" |
    tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '
}
# After the program has ended: the cursor stands at the start of the row
# below the lowest text on the screen (the screen, then any reports that
# waited for the end).
check_cursor_on_fresh_line() {  # check_cursor_on_fresh_line DESCRIPTION
  local lowest
  lowest=$(tmux_screen | awk 'NF { row = NR } END { print row - 1 }')
  check_eq "$1" "0 $((lowest + 1))" "$(tmux_cursor)"
}
# Waits until the screen holds the text (up to 10 seconds).
tmux_wait_for() {
  local i
  for i in $(seq 1 100); do
    if tmux_screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for [$1]; screen:" >&2
  tmux_screen >&2
  return 1
}

# Starts the command alone in a session of the given size (no shell prompt
# overwrites what it leaves); its exit status lands in $WORK/status. Every
# byte the command writes to the terminal is also kept in $WORK/tty.log (the
# command starts once that log is in place). PATH is $TMUX_PATH (default: the
# build folder) followed by /usr/bin:/bin. Its standard error goes to
# $WORK/stderr, so that the screen is the program's alone, unless
# TMUX_STDERR=terminal. The command must hold no single quote.
tmux_start_program() {  # tmux_start_program COLUMNS ROWS DIR COMMAND
  rm -f "$WORK/status" "$WORK/go" "$WORK/tty.log" "$WORK/stderr"
  local command=$4
  [ "${TMUX_STDERR:-file}" = terminal ] || command="$command 2>$WORK/stderr"
  set -- "$1" "$2" "$3" "$command"
  tmux_new_server
  tmux_cmd new-session -d -s e2e -x "$1" -y "$2" -c "$3" \
    "env -i HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC PATH=${TMUX_PATH:-$BIN_DIR}:/usr/bin:/bin bash --norc --noprofile -c 'until [ -e $WORK/go ]; do sleep 0.02; done; $4; echo \$? > $WORK/status; exec sleep 600'"
  tmux_cmd pipe-pane -o -t e2e "cat >> $WORK/tty.log"
  touch "$WORK/go"
}
# Waits until the program started by tmux_start_program has ended; prints
# its exit status.
tmux_wait_exit() {
  local i
  for i in $(seq 1 200); do
    if [ -s "$WORK/status" ]; then cat "$WORK/status"; return 0; fi
    sleep 0.1
  done
  echo "timeout"
  return 1
}

# Waits (up to 10 seconds) until the shell condition holds.
tmux_wait_until() {  # tmux_wait_until CONDITION
  local i
  for i in $(seq 1 100); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting until [$1]; screen:" >&2
  tmux_screen >&2
  return 1
}
# N blanks, as tmux_text shows an empty stretch of a row.
blanks() { printf '%*s' "$1" ''; }
# Waits until row ROW shows TEXT from column COL.
tmux_wait_text() {  # tmux_wait_text COL ROW TEXT
  tmux_wait_until "[ \"\$(tmux_text $1 $2 ${#3})\" == $(printf '%q' "$3") ]"
}
# The number of lines that scrolled off the top of the pane.
tmux_history_size() { tmux_cmd display-message -p -t e2e '#{history_size}'; }
# The settings of the pane's terminal, as stty -g gives them.
tmux_tty_settings() { stty -g <"$(tmux_cmd display-message -p -t e2e '#{pane_tty}')"; }
# The settings a fresh pane starts with.
tmux_default_tty_settings() {
  tmux_cmd new-session -d -s reference -x 80 -y 25 "sleep 60"
  stty -g <"$(tmux_cmd display-message -p -t reference '#{pane_tty}')"
  tmux_cmd kill-session -t reference
}
# How often the text occurs in what the program wrote to the terminal, with
# the escape sequences taken out.
tmux_log_count() {  # tmux_log_count TEXT
  tmux_plain_log | grep -oF -- "$1" | wc -l
}
tmux_plain_log() { sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$WORK/tty.log" 2>/dev/null; }
