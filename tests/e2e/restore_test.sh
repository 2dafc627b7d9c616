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

# Nothing to restore; a drive without \QUILLDIR, one whose QUILLDIR is a
# file, a drive that is not there.
make_world_from "$world" conversion
restore "" C:
check_eq "nothing to restore: status 0" 0 "$STATUS"
check "nothing to restore: said so" has_line "  no driver to put back"
touch "$world/A/QUILLDIR.TXT"
mkdir "$world/B" && touch "$world/B/QUILLDIR"
for row in "A|enter $world/A/QUILLDIR: No such file or directory" \
  "B|enter $world/B/QUILLDIR: not a folder" \
  "D|drive D: is not ready (no DOSDRIVE_D, no ./D or ./d)"; do
  letter=${row%%|*}
  OUTPUT=$(cd "$world" && "$PRTUPG" --restore "$letter:" 2>&1 >/dev/null)
  check_eq "$letter: cannot be entered: the cause on standard error" \
    "prtupg: $letter:\QUILLDIR cannot be entered: ${row#*|}" "$OUTPUT"
done

# What stands at the names a restore would take: every spelling of each
# name and entries that are no regular file. An entry is NAME=TEXT (a
# file), NAME/ (a folder) or NAME@ (a symbolic link to A.OLD). Each row:
# what for | the entries before | status | the entries after | what
# standard error says ("" for nothing).
make_entries() {  # make_entries DIR ENTRY...
  local dir=$1 entry
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  for entry in "$@"; do
    case $entry in
      */) mkdir "$dir/${entry%/}" ;;
      *@) ln -s A.OLD "$dir/${entry%@}" ;;
      *) printf '%s' "${entry#*=}" >"$dir/${entry%%=*}" ;;
    esac
  done
}
entries_of() {  # entries_of DIR: the entries as make_entries takes them, sorted
  local name
  (cd "$1" && for name in $(ls -A | LC_ALL=C sort); do
    if [ -L "$name" ]; then
      printf '%s@ ' "$name"
    elif [ -d "$name" ]; then
      printf '%s/ ' "$name"
    else
      printf '%s=%s ' "$name" "$(cat "$name")"
    fi
  done) | sed 's/ $//'
}
stays="once they are out of the way, prtupg --restore puts it back"
conflicts=(
  "two spellings of NAME.DRV, the other driver put back|A.OLD=old A.DRV=new a.drv=other B.OLD=b|1|\
A.DRV=new A.OLD=old B.DRV=b a.drv=other|A.OLD is not put back: A.DRV and a.drv stand in the way \
(names that differ only in case are one name); $stays"
  "a NAME.DRV where NAME.OLD goes back|A.OLD=old A.DRV=new|0|A.DRV=old A.NEW=new|"
  "a NAME.DRV in small letters|A.OLD=old a.drv=new|0|A.DRV=old A.NEW=new|"
  "a NAME.OLD in small letters|a.old=old|0|A.DRV=old|"
  "NAME.DRV and NAME.NEW both taken|A.OLD=old A.DRV=new A.NEW=aside|1|\
A.DRV=new A.NEW=aside A.OLD=old|A.OLD is not put back: A.DRV and A.NEW stand in the way; $stays"
  "two spellings of NAME.NEW|A.OLD=old A.DRV=new a.new=x A.NEW=y|1|\
A.DRV=new A.NEW=y A.OLD=old a.new=x|A.OLD is not put back: A.DRV, A.NEW and a.new stand in the way \
(names that differ only in case are one name); $stays"
  "two spellings of NAME.OLD|A.OLD=old a.old=older|1|A.OLD=old a.old=older|\
A.OLD is not put back: A.OLD and a.old are both there (names that differ only in case are one \
name); rename all but one of them, and prtupg --restore puts that one back"
  "a folder named like NAME.DRV|A.OLD=old A.DRV/|1|A.DRV/ A.OLD=old|\
A.OLD is not put back: a folder A.DRV stands in the way; once it is out of the way, prtupg \
--restore puts it back"
  "a folder named like NAME.NEW|A.OLD=old A.DRV=new a.new/|1|A.DRV=new A.OLD=old a.new/|\
A.OLD is not put back: A.DRV and a folder a.new stand in the way; $stays"
  "a symbolic link named like NAME.DRV|A.OLD=old A.DRV@|1|A.DRV@ A.OLD=old|\
A.OLD is not put back: a symbolic link A.DRV stands in the way; once it is out of the way, \
prtupg --restore puts it back"
  "a leftover NAME.\$\$\$ beside|A.OLD=old A.\$\$\$=half|0|A.\$\$\$=half A.DRV=old|"
)
for row in "${conflicts[@]}"; do
  IFS='|' read -r label before want after errors <<<"$row"
  # shellcheck disable=SC2086
  make_entries "$world/C/QUILLDIR" $before
  restore "" --yes C:
  check_eq "$label: status" "$want" "$STATUS"
  check_eq "$label: the entries after" "$after" "$(entries_of "$world/C/QUILLDIR")"
  check_eq "$label: standard error" "${errors:+prtupg: $errors}" "$(cat "$WORK/stderr")"
done
check "a leftover NAME.\$\$\$: named" has_line "  A.\$\$\$ is left as it is: a complete \
converted driver that has not taken its name yet; the next upgrade run puts it in place as A.DRV"

finish
