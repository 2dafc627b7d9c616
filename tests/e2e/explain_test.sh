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

# A long log, with a line of a megabyte among its lines, is told by kind
# in a few lines whatever its size.
{
  awk 'BEGIN { for (i = 0; i < 100000; i++) printf "D%d.DRV : -122\r\n", i }'
  head -c 1000000 /dev/zero | tr '\0' x
  printf '\r\nMYEXIT =  : -122\r\n'
} >"$drive/DRVERR.LST"
explain C:
check_eq "a long log: status 0" 0 "$STATUS"
check "a long log: told by kind" has_words "The log C:\QUILLDIR\DRVERR.LST holds 100002 lines, \
too many to explain one by one"
check "a long log: the drivers of a code, counted" has_words "100000 drivers were not converted: \
-122, the printer's model is not in PRINTER.MFG. Each was kept as NAME.OLD. line 1: D0.DRV"
check "a long log: the rest counted" has_words "and 99995 more"
check "a long log: the long line cut" has_words "line 100001: $(head -c 256 /dev/zero | tr '\0' x) \
[and 999744 bytes more]"
check "a long log: a few lines" [ "$(wc -l <<<"$OUTPUT")" -lt 40 ]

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

# Text from the command line is shown with its control bytes as
# characters, on standard error as everywhere: no argument clears the screen
# or rings the bell. Each row: the words before, the argument, the words
# after | the first line on standard error.
for row in $'--explain \e[2J\a|prtupg: --explain takes a status code (as -122) or a drive (as C:), not ←[2J•' \
  $'--check \e]0;title\a A:|prtupg: not a drive: ←]0;title• (a letter and a colon, as in C:)' \
  $'-\e[2J\r A:|prtupg: unknown option \'-←[2J♪\'' \
  $'\e[2J A:|prtupg: the drive designator "←[2J" does not begin with a letter (as in prtupg C: A:)'; do
  IFS='|' read -r line want <<<"$row"
  read -r -a words <<<"$line"
  ERRORS=$(cd "$world" && "$PRTUPG" "${words[@]}" 2>&1 >/dev/null </dev/null)
  check_eq "[${words[*]}]: the first line" "$want" "$(head -n 1 <<<"$ERRORS")"
  check "[${words[*]}]: no control byte" bash -c '! LC_ALL=C grep -q "[[:cntrl:]]" <<<"$1"' _ \
    "$(tr -d '\n' <<<"$ERRORS")"
done

# --help lists the commands.
help=$(cd "$world" && "$PRTUPG" --help </dev/null)
for form in "prtupg --preview [--json|--summary] D: S:" "prtupg --restore [--yes] D:" \
  "prtupg --explain CODE|D:" "prtupg --check [--strict] D: [S:]"; do
  check "--help lists $form" bash -c '[[ $1 == *"$2"* ]]' _ "$help" "$form"
done

finish
