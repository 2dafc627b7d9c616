# Whole runs of the built program: the usage exit and a missing catalogue.
source "$(dirname "$0")/lib/common.sh"

# No designator: the usage, exit 255, no file written.
mkdir -p "$WORK/empty/C/QUILLDIR"
run_prtupg_in "$WORK/empty"
check_eq "usage exit status" 255 "$STATUS"
check "usage text" grep -qF "Please specify hard disk and floppy drive designators." <<<"$OUTPUT"
check "usage example" grep -qF "For example, enter PRTUPG C: A:" <<<"$OUTPUT"
check_eq "no file written" "" "$(cd "$WORK/empty" && find . -type f)"
run_prtupg_in "$WORK/empty" C:
check_eq "one designator exits 255" 255 "$STATUS"

# A missing catalogue: -98, exit 2, the log in the start directory.
run_prtupg_in "$WORK/empty" C: A:
check_eq "missing catalogue exit status" 2 "$STATUS"
check "missing catalogue message" grep -qF "The file PRTUPG.001 is missing." <<<"$OUTPUT"
check "raised code" grep -qxF " (-98)" <<<"$OUTPUT"
log="$WORK/empty/DRVERR.LST"
check "log in the start directory" test -f "$log"
expected=$(printf 'Terminated with  : -98\r\nMYEXIT =  : -98\r\n        starting free memory:  : 30000\r\nminimum available during run:  : 30000\r\n         free memory at exit:  : 30000\r\n')
check_eq "log contents" "$expected" "$(cat "$log")"
check_eq "nothing else written" "./DRVERR.LST" "$(cd "$WORK/empty" && find . -type f)"

finish
