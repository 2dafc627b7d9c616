# Helpers for tests of the screen in a real terminal (tmux).
# Each session gets a server of its own: a server being killed may still
# remove its socket after a new server has taken the same name.
TMUX_SOCKET_BASE="prtupg-e2e-$$"
TMUX_SERVERS=0
TMUX_SOCKET="$TMUX_SOCKET_BASE-0"
tmux_cmd() { tmux -L "$TMUX_SOCKET" -f /dev/null "$@"; }
tmux_new_server() {
  tmux_cmd kill-server 2>/dev/null
  TMUX_SERVERS=$((TMUX_SERVERS + 1))
  TMUX_SOCKET="$TMUX_SOCKET_BASE-$TMUX_SERVERS"
}
tmux_kill_all() {
  local i
  for i in $(seq 0 "$TMUX_SERVERS"); do tmux -L "$TMUX_SOCKET_BASE-$i" kill-server 2>/dev/null; done
}
require_tmux() {
  if ! command -v tmux >/dev/null; then
    echo "skipped: tmux is not installed"
    exit 0
  fi
  cleanup_hooks+=("tmux_kill_all")
}

# Starts a shell in a detached session of the given size, in directory $3.
tmux_start() {  # tmux_start COLUMNS ROWS DIR
  tmux_new_server
  tmux_cmd new-session -d -s e2e -x "$1" -y "$2" -c "$3" \
    "env -i HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC PATH=$BIN_DIR:/usr/bin:/bin PS1='$ ' bash --norc --noprofile"
  tmux_cmd set-option -t e2e remain-on-exit on >/dev/null
  sleep 0.3
}
tmux_type() { tmux_cmd send-keys -t e2e "$@"; }
tmux_run() { tmux_cmd send-keys -t e2e -l "$1"; tmux_cmd send-keys -t e2e Enter; }
tmux_screen() { tmux_cmd capture-pane -p -t e2e; }
# The text of screen row ROW (0-based) from column COL, LEN characters.
tmux_text() {  # tmux_text COL ROW LEN
  local line
  line=$(tmux_screen | sed -n "$(($2 + 1))p")
  printf '%s' "${line:$1:$3}"
}
tmux_cursor() { tmux_cmd display-message -p -t e2e '#{cursor_x} #{cursor_y}'; }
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
# overwrites what it leaves); its exit status lands in $WORK/status.
tmux_start_program() {  # tmux_start_program COLUMNS ROWS DIR COMMAND
  rm -f "$WORK/status"
  tmux_new_server
  tmux_cmd new-session -d -s e2e -x "$1" -y "$2" -c "$3" \
    "env -i HOME=$WORK TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC PATH=$BIN_DIR:/usr/bin:/bin bash --norc --noprofile -c '$4; echo \$? > $WORK/status; exec sleep 600'"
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
