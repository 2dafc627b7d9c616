# The command-line conventions of prtupg: --help and -h print the usage on
# standard output and exit 0, --version the name and version; options may
# follow the drives and "--" ends them, for the upgrade and the commands
# alike; a slip (an unknown option, a missing or wrong argument) gets one
# line naming it and where the usage is, never the whole usage, and 255; a
# designator that does not begin with a letter also gets the screen's
# usage. None of them reads or writes a file; the options draw no screen.
source "$(dirname "$0")/lib/common.sh"

dir="$WORK/cwd"
mkdir -p "$dir/C/QUILLDIR" "$dir/A"
cp "$SOURCE_DIR/examples/A/PRTUPG.001" "$dir/A/"
usage_line="usage: prtupg HARD-DISK DISKETTE"
screen_usage="Please specify hard disk and floppy drive designators."

try_line="Try 'prtupg --help' for more information."
preview_line='Preview of the upgrade of C:\QUILLDIR from A:; nothing on any drive was changed.'
explain_line='Status code -122: the printer'"'"'s model is not in PRINTER.MFG'

# label | arguments | status | standard output holds | standard error (whole)
cases=(
  "--help|--help|0|$usage_line|"
  "-h|-h|0|$usage_line|"
  "--help wins over the rest|C: A: --help|0|$usage_line|"
  "--version|--version|0|prtupg 1.0|"
  "unknown option|-x C: A:|255||prtupg: unknown option '-x'
$try_line"
  "unknown option after the drives|C: A: --frobnicate|255||prtupg: unknown option '--frobnicate'
$try_line"
  "-v -v|-v -v|255||prtupg: unknown option '-v'
$try_line"
  "designator not a letter|1: A:|255|$screen_usage|prtupg: the drive designator \"1:\" does not begin with a letter (as in prtupg C: A:)
$try_line"
  "second designator not a letter|C: -|255|$screen_usage|prtupg: the drive designator \"-\" does not begin with a letter (as in prtupg C: A:)
$try_line"
  "no designator|--|255|$screen_usage|prtupg: two drive designators are needed (as in prtupg C: A:)
$try_line"
  "an option after -- is a designator|-- -x A:|255|$screen_usage|prtupg: the drive designator \"-x\" does not begin with a letter (as in prtupg C: A:)
$try_line"
  "a command after the drives|C: A: --preview|2|$preview_line|"
  "a command between the drives|C: --preview A:|2|$preview_line|"
  "a status code after --|--explain -- -122|0|$explain_line|"
  "a status code before the command|-122 --explain|0|$explain_line|"
  "a command missing a drive|C: --preview|255||prtupg: --preview takes 2 drives, as in prtupg --preview C: A:
$try_line"
  "a command missing its argument|--explain|255||prtupg: --explain takes one status code (as -122) or one drive (as C:)
$try_line"
  "an unknown option beside a command|--restore C: --frobnicate|255||prtupg: unknown option '--frobnicate'
$try_line"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' label args want out_has err_whole <<<"$row"
  err_whole=${err_whole%$'\n'}
  read -r -a words <<<"$args"
  out=$(cd "$dir" && PATH="$BIN_DIR:/usr/bin:/bin" timeout 20 "$PRTUPG" "${words[@]}" </dev/null 2>"$WORK/err")
  status=$?
  err=$(cat "$WORK/err")
  check_eq "$label: status" "$want" "$status"
  if [ -n "$out_has" ]; then
    check "$label: standard output [$out]" grep -qxF -- "$out_has" <<<"$out"
  else
    check_eq "$label: standard output" "" "$out"
  fi
  check_eq "$label: standard error" "$err_whole" "$err"
  check_eq "$label: files" "./A/PRTUPG.001" "$(cd "$dir" && find . -type f)"
done

# The usage in full on standard output for --help; it draws no screen.
help=$(cd "$dir" && "$PRTUPG" --help </dev/null)
check_eq "--help: the usage" "$usage_line" "$(head -n 1 <<<"$help")"
check "--help: the example" grep -qxF "  prtupg C: A:" <<<"$help"
check "--help: no screen" bash -c '! grep -qF "Quillan Driver Upgrade Program" <<<"$1"' _ "$help"
check "--help: within 80 columns" bash -c '! grep -qE "^.{81}" <<<"$1"' _ "$help"
finish
