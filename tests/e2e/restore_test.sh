# prtupg --restore: after an early stop it brings back every untried driver,
# so that the next run converts them all; after a completed run it brings
# back the originals of the drivers not updated byte for byte, keeps a
# driver that stands in the way as NAME.NEW, tells a leftover NAME.$$$
# (complete) from the temporary file of an interrupted write, and
# changes nothing when the answer is N or the input ends.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"
expected="$FIXTURES/conversion/expected"
original="$FIXTURES/conversion/C/QUILLDIR"

restore() {  # restore KEYS ARGS...: prtupg --restore with the keys on standard input
  STDIN_TEXT=$1
  shift
  run_prtupg_in "$world" --restore "$@"
  STDIN_TEXT=
}

# An early stop: the Acme model's SLST list is missing and cannot be
# fetched, so the first driver ends the run with -110 and every driver
# stands as .OLD; the next run finds none.
make_world_from "$world" conversion
mv "$drive/ACMESOFT.LST" "$WORK/ACMESOFT.LST"
run_prtupg_in "$world" C: A:
check_eq "early stop: -110" "MYEXIT =  : -110" "$(log_of "$drive" | grep MYEXIT)"
check_eq "early stop: every driver .OLD" "CART.OLD EPSONX.OLD SECOND.OLD" \
  "$(cd "$drive" && ls ./*.OLD ./*.DRV 2>/dev/null | sed 's#^./##' | paste -sd ' ')"
run_prtupg_in "$world" C: A:
check_eq "early stop: the next run finds no driver" "MYEXIT =  : -104" \
  "$(log_of "$drive" | grep MYEXIT)"

listing="In C:\\QUILLDIR:
  CART.OLD -> CART.DRV
  EPSONX.OLD -> EPSONX.DRV
  SECOND.OLD -> SECOND.DRV"
before=$(files_in "$drive")
for keys in n "" x; do
  restore "$keys" C:
  check_eq "answer [$keys]: status 1" 1 "$STATUS"
  check "answer [$keys]: the list" has_block "$listing"
  check "answer [$keys]: nothing changed" has_line "Nothing was changed."
  check_eq "answer [$keys]: files as they were" "$before" "$(files_in "$drive")"
done
check "end of input answers N, shown so" has_line \
  "Put these drivers back? (Y/N) N (end of input)"
restore "xy" C:
check_eq "a key other than Y or N asks again, then y" 0 "$STATUS"
check "the question asked again" has_block "Put these drivers back? (Y/N) x
Put these drivers back? (Y/N) Y"
for name in CART EPSONX SECOND; do
  check "early stop: $name.DRV back byte for byte" cmp "$original/$name.DRV" "$drive/$name.DRV"
done
check_eq "no .OLD left" "" "$(cd "$drive" && ls ./*.OLD 2>/dev/null)"

mv "$WORK/ACMESOFT.LST" "$drive/"
run_prtupg_in "$world" C: A:
check_eq "after the restore the run converts every driver" "$(expected_log_end 0 0)" \
  "$(log_without_memory "$drive")"
for name in CART EPSONX SECOND; do
  check "converted: $name.DRV" cmp "$expected/$name.DRV" "$drive/$name.DRV"
done

# A completed run: ALPHA.DRV fails with -122 and stands as ALPHA.OLD; an
# EPSONX.OLD of an earlier run stays beside the converted EPSONX.DRV; a
# SECOND.OLD with SECOND.NEW beside it; a leftover ZED.$$$ and the
# temporary file of an interrupted write.
make_world_from "$world" conversion
write_driver_file "$drive/ALPHA.DRV" 'S-MFG: :"Epson"' 'S-MOD: :"FX-99"' 'S-TBL: :"T"'
cp "$drive/ALPHA.DRV" "$WORK/ALPHA.DRV"
run_prtupg_in "$world" C: A:
printf 'earlier EPSONX\r\n' >"$drive/EPSONX.OLD"
printf 'earlier SECOND\r\n' >"$drive/SECOND.OLD"
printf 'kept aside before\r\n' >"$drive/SECOND.NEW"
printf 'a converted driver\r\n' >"$drive/ZED.\$\$\$"
printf 'half a driver' >"$drive/.prtupg-Ab12Cd"
restore "" --yes C:
check_eq "completed run: status 1, as SECOND.OLD stays" 1 "$STATUS"
check "completed run: the list" has_block "In C:\\QUILLDIR:
  ALPHA.OLD -> ALPHA.DRV
  EPSONX.OLD -> EPSONX.DRV (the EPSONX.DRV that stands there is kept as EPSONX.NEW)
  SECOND.OLD stays: SECOND.DRV and SECOND.NEW stand in the way
  ZED.\$\$\$ is left as it is: a complete converted driver that has not taken its name yet; the next upgrade run puts it in place as ZED.DRV
  1 incomplete file of an interrupted write (.prtupg-*): no driver is kept in it alone; the next upgrade run removes it"
check "completed run: three renames" has_line "Done: 3 renames."
check "the original of the driver not updated, byte for byte" cmp "$WORK/ALPHA.DRV" "$drive/ALPHA.DRV"
check "the earlier EPSONX back" cmp <(printf 'earlier EPSONX\r\n') "$drive/EPSONX.DRV"
check "the converted EPSONX kept as EPSONX.NEW" cmp "$expected/EPSONX.DRV" "$drive/EPSONX.NEW"
check "SECOND as it was" cmp "$expected/SECOND.DRV" "$drive/SECOND.DRV"
check "SECOND.OLD stays" cmp <(printf 'earlier SECOND\r\n') "$drive/SECOND.OLD"
check "ZED.\$\$\$ untouched" cmp <(printf 'a converted driver\r\n') "$drive/ZED.\$\$\$"
check "the temporary file untouched" cmp <(printf 'half a driver') "$drive/.prtupg-Ab12Cd"

# Nothing to restore; a drive without \QUILLDIR.
make_world_from "$world" conversion
restore "" C:
check_eq "nothing to restore: status 0" 0 "$STATUS"
check "nothing to restore: said so" has_line "  no driver to put back"
OUTPUT=$(cd "$world" && "$PRTUPG" --restore A: 2>&1 >/dev/null)
check "no QUILLDIR: the cause on standard error" \
  bash -c '[[ $1 == "prtupg: A:\QUILLDIR cannot be entered ("* ]]' _ "$OUTPUT"

finish
