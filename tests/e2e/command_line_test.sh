# The command-line conventions of prtupg: --help and -h print the usage on
# standard output and exit 0, --version the name and version; an unknown
# option gets the usage on standard error and 255; a designator that does
# not begin with a letter gets the screen's usage and 255. None of them
# reads or writes a file; the options draw no screen.
source "$(dirname "$0")/lib/common.sh"

dir="$WORK/cwd"
mkdir -p "$dir/C/QUILLDIR" "$dir/A"
cp "$SOURCE_DIR/examples/A/PRTUPG.001" "$dir/A/"
usage_line="usage: prtupg HARD-DISK DISKETTE"
screen_usage="Please specify hard disk and floppy drive designators."

# label | arguments | status | standard output holds | standard error holds (first line)
cases=(
  "--help|--help|0|$usage_line|"
  "-h|-h|0|$usage_line|"
  "--help wins over the rest|C: A: --help|0|$usage_line|"
  "--version|--version|0|prtupg 1.0|"
  "unknown option|-x C: A:|255||prtupg: unknown option -x"
  "-v -v|-v -v|255||prtupg: unknown option -v"
  "designator not a letter|1: A:|255|$screen_usage|prtupg: the drive designator \"1:\" does not begin with a letter; usage: prtupg HARD-DISK DISKETTE, as in prtupg C: A:"
  "second designator not a letter|C: -|255|$screen_usage|prtupg: the drive designator \"-\" does not begin with a letter; usage: prtupg HARD-DISK DISKETTE, as in prtupg C: A:"
  "no designator|--|255|$screen_usage|prtupg: two drive designators are needed; usage: prtupg HARD-DISK DISKETTE, as in prtupg C: A:"
)
for row in "${cases[@]}"; do
  IFS='|' read -r label args want out_has err_first <<<"$row"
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
  if [ -n "$err_first" ]; then
    check_eq "$label: standard error's first line" "$err_first" "$(head -n 1 <<<"$err")"
  else
    check_eq "$label: standard error" "" "$err"
  fi
  check_eq "$label: files" "./A/PRTUPG.001" "$(cd "$dir" && find . -type f)"
done

# The usage in full: on standard output for --help, after the refusal on
# standard error for an unknown option; neither draws the screen.
help=$(cd "$dir" && "$PRTUPG" --help </dev/null)
check_eq "--help: the usage" "$usage_line" "$(head -n 1 <<<"$help")"
check "--help: the example" grep -qxF "  prtupg C: A:" <<<"$help"
check "--help: no screen" bash -c '! grep -qF "Quillan Driver Upgrade Program" <<<"$1"' _ "$help"
refused=$(cd "$dir" && "$PRTUPG" --frobnicate </dev/null 2>&1 >/dev/null)
check_eq "unknown option: the usage after the refusal" "$help" "$(tail -n +2 <<<"$refused")"
finish
