# The question about drivers not updated and the paged list of their names,
# answered by keys on standard input (not a terminal): the transcript from
# the evaluation on, line by line.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"

# A driver directory of COUNT drivers N01.DRV ... whose printers are not in
# PRINTER.MFG, so that every one is kept as .OLD.
make_failing_drivers() {  # make_failing_drivers COUNT
  make_world_from "$world" conversion
  rm "$drive"/*.DRV
  local i
  for i in $(seq -f '%02g' 1 "$1"); do
    write_driver_file "$drive/N$i.DRV" 'S-MFG: :"Nobody"' "S-MOD: :\"M$i\"" 'S-TBL: :"T"'
  done
}

# The transcript lines of the question, once for each key shown, the key
# echoed after it as typed (none for the end of the input).
question() {  # question KEY...
  local key
  for key in "$@"; do
    printf '%s\n' \
      "One or more of your printer drivers were not successfully" \
      "updated.  They have been saved in your \\QUILLDIR directory" \
      "with the file extension .OLD.  You should create new drivers" \
      "to replace them." \
      "Would you like to see a list of the files that were not" \
      "updated? (Y/N) $key" | sed 's/ *$//'
  done
}

# Names N<first>.OLD to N<last>.OLD, two to a transcript line (the left
# and right column of one screen row, columns 6 and 42).
name_rows() {  # name_rows FIRST LAST
  local i
  for i in $(seq "$1" 2 "$2"); do
    if [ "$i" -lt "$2" ]; then
      printf 'N%02d.OLD%29sN%02d.OLD\n' "$i" "" $((i + 1))
    else
      printf 'N%02d.OLD\n' "$i"
    fi
  done
}

evaluation_part() {
  sed -n '/^Upgrade process completed, evaluating results\.\.\.$/,$p' <<<"$OUTPUT"
}

ending="Driver upgrade terminated before successful completion.
 (-122)"
opening="Upgrade process completed, evaluating results...
working..."
heading="The following files were not updated:"
pause="Press a key to continue"

# Each case: the number of drivers not updated, the keys typed, and the
# transcript expected between the opening and the ending.
run_case() {  # run_case DESCRIPTION COUNT KEYS EXPECTED
  make_failing_drivers "$2"
  STDIN_TEXT=$3 run_prtupg_in "$world" C: A:
  check_eq "$1: exit status" 2 "$STATUS"
  check_eq "$1: transcript" "$opening
$4
$ending" "$(evaluation_part)"
}

run_case "n declines the list" 3 "n" "$(question n)"
run_case "N declines the list" 3 "N" "$(question N)"
run_case "end of input answers N" 3 "" "$(question 'N (end of input)')"
run_case "other keys repeat the question" 3 "x7 y" "$(question x 7 ' ' y)
$heading
$(name_rows 1 3)"
run_case "exactly 20 names: a pause after the 20th" 20 "Y " "$(question Y)
$heading
$(name_rows 1 20)
$pause"
run_case "21 names: the 21st on a second page, no further pause" 21 "y " "$(question y)
$heading
$(name_rows 1 20)
$pause
N21.OLD"
run_case "end of input at the pause goes on" 21 "y" "$(question y)
$heading
$(name_rows 1 20)
$pause (end of input)
N21.OLD"

finish
