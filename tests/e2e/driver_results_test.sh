# Whole runs where drivers fail: the log line and code of each driver, the
# run's code (the last driver's), a raised code ending the run, the exchange
# of the drivers' names at the end, and the exit status decided by the code
# and STANDARD.DRV.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"
converted="$FIXTURES/conversion/expected/EPSONX.DRV"

# The support files of the conversion fixture and the drivers named: each
# NAME=KIND, where KIND is good (converts, as EPSONX.DRV), nomodel (its
# printer is not in PRINTER.MFG), notbl (no TBL string), unlisted (a
# cartridge font whose source no name list holds) or nofontfile (a
# cartridge font whose list names a missing font file).
make_drivers() {  # make_drivers NAME=KIND...
  make_world_from "$world" conversion
  rm "$drive"/*.DRV
  local driver name
  for driver in "$@"; do
    name=${driver%%=*}
    case ${driver#*=} in
      good) cp "$FIXTURES/conversion/C/QUILLDIR/EPSONX.DRV" "$drive/$name" ;;
      nomodel) write_driver_file "$drive/$name" 'S-MFG: :"Epson"' 'S-MOD: :"FX-99"' 'S-TBL: :"T"' ;;
      notbl) write_driver_file "$drive/$name" 'S-MFG: :"Epson"' 'S-MOD: :"FX-80"' ;;
      unlisted | nofontfile)
        local source='"Pluggable No. 1318050"'
        [ "${driver#*=}" = nofontfile ] && source='"Acme Cart A"'
        crlf_file "$drive/$name" <<EOF
S-MFG: :"Acme"
S-MOD: :"Laser 1"
S-TBL: :"ACMEL0"
######
S-TSN: :"Roman-8"
#1####
S-TF: :"Helv"
S-FS: :"Helv 12"
S-SRCN: :$source
V-HT: :12
END
EOF
        ;;
    esac
  done
  rm -rf "$WORK/before"
  cp -R "$drive" "$WORK/before"
}

# The file in the driver directory is the driver as it was before the run.
unchanged_as() {  # unchanged_as ORIGINAL_NAME NAME
  cmp -s "$WORK/before/$1" "$drive/$2"
}

# -122, then the next driver converts; an .OLD of an earlier run that stands
# in the way is replaced, one that does not stays; STANDARD.DRV converted
# makes exit status 0 although an earlier driver failed.
make_drivers ALPHA.DRV=nomodel STANDARD.DRV=good
printf 'earlier run\r\n' >"$drive/ALPHA.OLD"
printf 'earlier run\r\n' >"$drive/STANDARD.OLD"
run_prtupg_in "$world" C: A:
check_eq "-122 logged, the run's code is the last driver's 0" \
  "ALPHA.DRV : -122
$(expected_log_end 0 1)" "$(log_without_memory "$drive")"
check_eq "exit 0: last driver converted and STANDARD.DRV present" 0 "$STATUS"
check "failed driver kept as .OLD, replacing the earlier .OLD" unchanged_as ALPHA.DRV ALPHA.OLD
check "the driver after it converted" cmp "$converted" "$drive/STANDARD.DRV"
check "an earlier .OLD not in the way stays" cmp -s <(printf 'earlier run\r\n') "$drive/STANDARD.OLD"
check_eq "no .DRV of the failed driver, no .\$\$\$ left" "" \
  "$(cd "$drive" && ls ALPHA.DRV ./*.\$\$\$ 2>/dev/null)"
check "completed" has_line "Driver upgrade completed."
check "the not-updated question" has_line "updated? (Y/N) N (end of input)"

# The last driver fails: its code is the run's code, exit status 2 even
# with STANDARD.DRV converted.
make_drivers STANDARD.DRV=good ZULU.DRV=nomodel
run_prtupg_in "$world" C: A:
check_eq "last driver's -122 ends the run with -122" \
  "ZULU.DRV : -122
$(expected_log_end -122 1)" "$(log_without_memory "$drive")"
check_eq "exit 2 on the last driver's failure" 2 "$STATUS"
check "code on the frame's bottom line" has_line " (-122)"
check "terminated" has_line "Driver upgrade terminated before successful completion."
check "STANDARD.DRV converted" cmp "$converted" "$drive/STANDARD.DRV"
check "ZULU kept" unchanged_as ZULU.DRV ZULU.OLD

# -3 (no TBL) is raised: the run ends there, the drivers after it are not
# converted, and both it and they become .OLD; the one before converted.
make_drivers ALPHA.DRV=good BRAVO.DRV=notbl CHARLIE.DRV=good
run_prtupg_in "$world" C: A:
check_eq "-3 raised, not logged per driver" "$(expected_log_end -3 2)" \
  "$(log_without_memory "$drive")"
check_eq "exit 2 after -3" 2 "$STATUS"
check "code -3 shown" has_line " (-3)"
check "driver before converted" cmp "$converted" "$drive/ALPHA.DRV"
check "driver without TBL kept" unchanged_as BRAVO.DRV BRAVO.OLD
check "driver after it never converted" unchanged_as CHARLIE.DRV CHARLIE.OLD
check_eq "files after -3" "ALPHA.DRV BRAVO.OLD CHARLIE.OLD" \
  "$(files_in "$drive" | tr ' ' '\n' | grep -E '\.(DRV|OLD|\$\$\$)$' | tr '\n' ' ' | sed 's/ $//')"
check "no progress for the driver after -3" bash -c '! grep -qF "CHARLIE" <<<"$1"' _ "$OUTPUT"

# -116: the two "Font name failure on " lines (with the canonical source
# name) before the driver's line; -107 for a missing font file that a list
# names; both logged and the run goes on to a driver that converts.
make_drivers DELTA.DRV=unlisted ECHO.DRV=nofontfile STANDARD.DRV=good
run_prtupg_in "$world" C: A:
check_eq "-116 with its two lines, then -107" \
  'Font name failure on  : 0
"Pluggable Cartridge No. 1318050" : 0
DELTA.DRV : -116
ECHO.DRV : -107
'"$(expected_log_end 0 2)" "$(log_without_memory "$drive")"
check "DELTA kept" unchanged_as DELTA.DRV DELTA.OLD
check "ECHO kept" unchanged_as ECHO.DRV ECHO.OLD
check_eq "exit 0 after logged failures" 0 "$STATUS"

# A folder that holds the name NAME.$$$: the converted driver cannot be
# created (-120, logged), which is no lack of disk space; the run goes on.
make_drivers ALPHA.DRV=good STANDARD.DRV=good
mkdir "$drive/ALPHA.\$\$\$"
run_prtupg_in "$world" C: A:
check_eq "folder in the way: -120 logged, the run goes on" "ALPHA.DRV : -120
$(expected_log_end 0 1)" "$(log_without_memory "$drive")"
check "folder in the way: driver kept" unchanged_as ALPHA.DRV ALPHA.OLD
check "folder in the way: the next driver converted" cmp "$converted" "$drive/STANDARD.DRV"
check "folder in the way: no disk-space messages" \
  bash -c '! grep -qE "insufficient disk space|Recommendation" <<<"$1"' _ "$OUTPUT"
check "folder in the way: the folder stays" test -d "$drive/ALPHA.\$\$\$"
check_eq "folder in the way: exit 0" 0 "$STATUS"

# Host names in other cases (copied from a DOS disk): the drivers and an
# earlier .OLD are found whatever their case, and after the exchange each
# name is carried by exactly one host file.
make_drivers STANDARD.DRV=good GOLF.DRV=nomodel
mv "$drive/STANDARD.DRV" "$drive/standard.drv"
mv "$drive/GOLF.DRV" "$drive/Golf.Drv"
printf 'earlier run\r\n' >"$drive/golf.old"
run_prtupg_in "$world" C: A:
check_eq "other cases: exit 0" 0 "$STATUS"
check_eq "other cases: one host file per name" \
  "ACMECART.LST ACMECB.FFF ACMEF.FFF ACMESOFT.LST ACMESP.FFF DRVERR.LST EPSF.FFF GOLF.OLD PRINTER.MFG STANDARD.DRV ZETAF.FFF" \
  "$(files_in "$drive" | tr a-z A-Z)"
check "other cases: converted" cmp "$converted" "$drive/STANDARD.DRV"
check "other cases: the failed driver replaced the earlier .OLD" unchanged_as GOLF.DRV GOLF.OLD

# A run where the only driver is STANDARD.DRV and it fails: no STANDARD.DRV
# after the exchange, exit 2.
make_drivers STANDARD.DRV=nomodel
run_prtupg_in "$world" C: A:
check_eq "STANDARD.DRV failed: exit 2" 2 "$STATUS"
check "STANDARD kept as .OLD" unchanged_as STANDARD.DRV STANDARD.OLD

# Permission bits: a read-only driver comes back read-only, converted or
# kept, and one of a mode of its own keeps that mode.
make_drivers STANDARD.DRV=good GOLF.DRV=nomodel PRIVATE.DRV=good
chmod 444 "$drive/STANDARD.DRV" "$drive/GOLF.DRV"
chmod 640 "$drive/PRIVATE.DRV"
run_prtupg_in "$world" C: A:
check "read-only: converted" cmp "$converted" "$drive/STANDARD.DRV"
check_eq "read-only: modes after the run" "444 444 640" \
  "$(stat -c %a "$drive/STANDARD.DRV" "$drive/GOLF.OLD" "$drive/PRIVATE.DRV" | tr '\n' ' ' | sed 's/ $//')"

finish
