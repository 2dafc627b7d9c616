# A run ended by a signal says what stands where and how to go on: at the
# diskette prompt (SIGTERM, standard error a file; Ctrl-C in a terminal
# that standard error shares with the screen) and at the question after
# the exchange. After the prompt --restore tells the complete NAME.$$$ from
# the temporary file of an interrupted write, and the same command again
# completes the work.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"

w="$WORK/world"
q="$w/C/QUILLDIR"

# Starts prtupg C: A: in $w with its keys from a pipe that stays open;
# waits until the transcript shows $1, then sends the signal $2.
signal_at() {  # signal_at TEXT SIGNAL
  rm -f "$WORK/keys"
  mkfifo "$WORK/keys"
  (cd "$w" && PATH="$BIN_DIR:/usr/bin:/bin" exec "$PRTUPG" C: A: <"$WORK/keys" >"$WORK/out" 2>"$WORK/err") &
  local pid=$!
  exec 3>"$WORK/keys"
  local i
  for i in $(seq 1 100); do
    grep -qF -- "$1" "$WORK/out" 2>/dev/null && break
    sleep 0.1
  done
  kill "-$2" "$pid"
  wait "$pid"
  STATUS=$?
  exec 3>&-
}

# SIGTERM at the diskette prompt for EPSFONT.FFF (LQ1500.DRV): DIABLO.DRV
# failed, LASERJET.DRV converted and committed before the prompt.
make_fetch_world "$w"
signal_at "Insert Diskette 1" TERM
check_eq "at the prompt: exit status" 143 "$STATUS"
check_eq "at the prompt: standard error" "prtupg: waiting for diskette 1: the run looks for DISK1.ARC in $w/A (drive A:, ./A)
prtupg: interrupted while converting: in $q each driver is complete, as NAME.DRV (not yet converted) or NAME.\$\$\$ (converted)
prtupg: the same command again completes the work: prtupg C: A:" "$(cat "$WORK/err")"
check_eq "at the prompt: the drivers" 'DIABLO.DRV LASERJET.$$$ LQ1500.DRV PROPRINT.DRV STANDARD.DRV' \
  "$(cd "$q" && ls ./*.DRV ./*.\$\$\$ | sed 's#^./##' | paste -sd ' ')"

# --restore tells the converted LASERJET.$$$ (complete) from a temporary
# file that a write left (planted: a kill leaves such a file).
printf 'half a driver' >"$q/.prtupg-Xy12Zw"
OUTPUT=$(cd "$w" && "$PRTUPG" --restore C: </dev/null 2>&1)
check_eq "restore after the prompt: what it tells" 'In C:\QUILLDIR:
  LASERJET.$$$ is left as it is: a complete converted driver that has not taken its name yet; the next upgrade run puts it in place as LASERJET.DRV
  1 incomplete file of an interrupted write (.prtupg-*): no driver is kept in it alone; the next upgrade run removes it
Nothing was changed.' "$OUTPUT"

# The same command again, with the diskette in its drive, completes the work.
put_diskette_in "$w"
(cd "$w" && PATH="$BIN_DIR:/usr/bin:/bin" "$PRTUPG" C: A: </dev/null >/dev/null 2>&1)
check_eq "the same command again: exit status" 0 "$?"
check_eq "the same command again: every driver in place" \
  "DIABLO.OLD LASERJET.DRV LQ1500.DRV PROPRINT.DRV STANDARD.DRV" \
  "$(cd "$q" && ls -A | grep -E '^[A-Z0-9]+\.(DRV|OLD|\$\$\$)$|^\.prtupg' | paste -sd ' ')"

# SIGTERM at the question after the exchange: the way back.
make_sample_world "$w"
signal_at "updated? (Y/N)" TERM
check_eq "at the question: exit status" 143 "$STATUS"
check_eq "at the question: standard error" "prtupg: interrupted after the drivers took their names: in $q the converted ones stand as NAME.DRV, 1 driver not converted as NAME.OLD
prtupg: to give them back their .DRV names: prtupg --restore C:" "$(cat "$WORK/err")"

# Ctrl-C at the prompt in a terminal of 80 x 25 that standard error shares
# with the screen: the note below the screen, the cursor below it.
require_tmux
make_fetch_world "$w"
TMUX_STDERR=terminal tmux_start_program 80 25 "$w" "trap : INT; $PRTUPG C: A:"
tmux_wait_text 4 18 "Insert Diskette 1 in drive A: and press any key to continue" || fail "no prompt"
tmux_type C-c
check_eq "Ctrl-C: exit status" 130 "$(tmux_wait_exit)"
check_eq "Ctrl-C: the note below the prompt" "prtupg: interrupted while converting: in $q each driver is complete, as NAME.DRV (not yet converted) or NAME.\$\$\$ (converted)" \
  "$(tmux_cmd capture-pane -p -J -t e2e | sed -n '20s/ *$//p')"
check_eq "Ctrl-C: how to go on" "prtupg: the same command again completes the work: prtupg C: A:" \
  "$(tmux_cmd capture-pane -p -J -t e2e | sed -n '21s/ *$//p')"
check_cursor_on_fresh_line "Ctrl-C: the cursor below the note"
finish
