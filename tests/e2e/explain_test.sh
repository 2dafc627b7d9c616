# prtupg --explain CODE and --explain D:, the DRVERR.BAK that keeps the
# previous run's log, the command lines the commands refuse, and the
# commands under --help.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"

# True when the output holds the words, however its lines are wrapped.
has_words() { [[ $(tr -s ' \n' '  ' <<<"$OUTPUT") == *"$1"* ]]; }

explain() {  # explain ARG: stdout in OUTPUT, stderr in ERRORS
  local errors="$WORK/errors"
  OUTPUT=$(cd "$world" && "$PRTUPG" --explain "$1" 2>"$errors")
  STATUS=$?
  ERRORS=$(cat "$errors")
}

make_sample_world "$world"
explain -122
check_eq "a code: status 0" 0 "$STATUS"
check "a code: its summary" has_line "Status code -122: the printer's model is not in PRINTER.MFG"
for heading in "What it means:" "Usual cause:" "What to do:"; do
  check "a code: $heading" has_line "$heading"
done
explain -110
check "a code that ends the run says how to go on" \
  has_words "prtupg --restore D: and run the upgrade again."
explain 0
check "0 is a status code and an exit status" has_line "Exit status 0: the upgrade completed"
explain 255
check "an exit status" has_line "Exit status 255: the command line is wrong"
for status in 1 2 129 130 143; do
  explain "$status"
  check "exit status $status explained" bash -c '[[ $1 == "Exit status $2: "* ]]' _ "$OUTPUT" "$status"
done
explain 122
check_eq "no such code: status 1" 1 "$STATUS"
check_eq "no such code: the hint" \
  "prtupg: 122 is not a status code or exit status of prtupg; status codes are negative: prtupg --explain -122" \
  "$ERRORS"

explain C:
check_eq "no log yet: status 1" 1 "$STATUS"
check "no log yet: the cause" bash -c '[[ $1 == "prtupg: C:\QUILLDIR\DRVERR.LST cannot be read ("* ]]' _ "$ERRORS"

# Two runs: the second keeps the first one's log as DRVERR.BAK.
run_prtupg_in "$world" C: A:
first_log=$(cat "$drive/DRVERR.LST")
check_eq "a first run leaves no DRVERR.BAK" "" "$(ls "$drive/DRVERR.BAK" 2>/dev/null)"
explain C:
check_eq "the log: status 0" 0 "$STATUS"
check "the log: the driver's line" has_words "1: DIABLO.DRV : -122 DIABLO.DRV was not \
converted: -122, the printer's model is not in PRINTER.MFG. It was kept as DIABLO.OLD."
check "the log: the memory figures in units" has_line \
  "    Free memory at the start: 30000 units of 16 bytes (480000 bytes)."
check "the log: the summary" has_words "1 driver failed: 1 with -122. The run completed."
cp "$SOURCE_DIR/examples/C/QUILLDIR/DIABLO.DRV" "$drive/"
run_prtupg_in "$world" C: A:
check_eq "the second run keeps the first one's log as DRVERR.BAK" "$first_log" \
  "$(cat "$drive/DRVERR.BAK")"

# Command lines the commands refuse: the cause and where the usage is, on
# standard error, status 255, nothing read or written.
for line in "--json C: A:" "--preview C:" "--restore --yes" "--preview --check C: A:" \
  "--check 1:" "--yes --preview C: A:"; do
  make_sample_world "$world"
  before=$(cd "$world" && find . | sort)
  # shellcheck disable=SC2086
  ERRORS=$(cd "$world" && "$PRTUPG" $line 2>&1 >/dev/null)
  STATUS=$?
  check_eq "[$line]: status 255" 255 "$STATUS"
  check "[$line]: the cause" bash -c '[[ $1 == "prtupg: "* ]]' _ "$ERRORS"
  check_eq "[$line]: then where the usage is" "Try 'prtupg --help' for more information." \
    "$(tail -n +2 <<<"$ERRORS")"
  check_eq "[$line]: nothing written" "$before" "$(cd "$world" && find . | sort)"
done

# --help lists the commands.
help=$(cd "$world" && "$PRTUPG" --help </dev/null)
for form in "prtupg --preview [--json|--summary] D: S:" "prtupg --restore [--yes] D:" \
  "prtupg --explain CODE|D:" "prtupg --check [--strict] D: [S:]"; do
  check "--help lists $form" bash -c '[[ $1 == *"$2"* ]]' _ "$help" "$form"
done

finish
