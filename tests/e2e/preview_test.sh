# prtupg --preview on a table of worlds: every drive stays byte-, name- and
# time-identical, and the report (--json) tells what the real run then does
# on a copy of the same world (lib/preview_check.py). Also the text report,
# and a preview that meets a missing diskette.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"
source "$(dirname "$0")/lib/worlds.sh"

if ! command -v arc >/dev/null; then
  echo "skipped: arc is not installed"
  exit 77
fi

generate() {  # generate DIR ARGS...: a world of driver_world.py
  local dir=$1
  shift
  rm -rf "$dir"
  python3 "$SOURCE_DIR/tests/e2e/lib/driver_world.py" "$dir" "$@" >/dev/null
}

# The worlds, each made by a function of its name.
world_sample() { make_sample_world "$1"; }
world_failures() { generate "$1" --drivers 60 --seed 7; }  # -122, -116 and second passes
world_generated_fetch() { generate "$1" --drivers 30 --seed 2 --fetch; }
# The sample's support files packed by arc itself, all missing from C:.
world_arc_fetch() {
  make_sample_world "$1"
  local packing="$WORK/packing"
  rm -rf "$packing"
  mkdir -p "$packing"
  cp "$SOURCE_DIR"/examples/diskette/* "$packing/"
  touch -d '1991-06-01 12:00:00' "$packing"/*
  rm "$1/A/DISK1.ARC" "$1"/C/QUILLDIR/PRINTER.MFG "$1"/C/QUILLDIR/EPSFONT.FFF
  (cd "$packing" && arc a DISK1.ARC ./* >/dev/null && mv DISK1.ARC "$1/A/")
}
world_stale() {  # PRINTER.MFG installed with another time: replaced from the diskette
  make_sample_world "$1"
  touch -d '1990-01-01 08:00:00' "$1/C/QUILLDIR/PRINTER.MFG"
}
world_missing_diskette() { make_fetch_world "$1"; }
world_early_stop() {  # the second driver has no TBL: the run ends with -3
  make_sample_world "$1"
  write_driver_file "$1/C/QUILLDIR/LATE.DRV" 'S-MFG: :"Epson"' 'S-MOD: :"FX-80"'
}
world_second_run() {  # the sample after one real run: a second pass over it
  make_sample_world "$1"
  run_prtupg_in "$1" C: A:
  rm -f "$1"/*.tmp
}

for world in sample failures generated_fetch arc_fetch stale missing_diskette early_stop \
  second_run; do
  dir="$WORK/$world"
  "world_$world" "$dir"
  if python3 "$SOURCE_DIR/tests/e2e/lib/preview_check.py" "$PRTUPG" "$BIN_DIR" "$dir"; then
    pass
  else
    fail "preview of the world $world"
  fi
done

# The text report of the sample: a block per driver, the fetch, the .OLD
# drivers and the exit status; the drives unchanged.
make_sample_world "$WORK/text"
run_prtupg_in "$WORK/text" --preview C: A:
check_eq "text report: exit status of the run" 0 "$STATUS"
check "text report: the -122 driver" has_block "DIABLO.DRV: -122, the printer's model is not in PRINTER.MFG
  printer Diablo, model 630
  ends as DIABLO.OLD"
check "text report: a string changed" has_line "  MFG: Epson Q -> Epson"
check "text report: a font without replacement" has_line "  font Sans 15 cpi -> no replacement"
check "text report: the fetch" has_line \
  "  HPSOFT.LST (missing): diskette 1, archive DISK1.ARC: unpacked (EPSFONT.FFF HPSOFT.LST HPSOFTAC.FFF PRINTER.MFG)"
check "text report: the .OLD drivers" has_line "Drivers that would end as .OLD: DIABLO.OLD"
check "text report: the exit status" has_line "Exit status: 0 (the upgrade completed)"
check_eq "text report: no log written" "" "$(ls "$WORK/text/C/QUILLDIR/DRVERR.LST" 2>/dev/null)"

# The summary of a world with failures: one line per outcome instead of a
# block per driver, the rest as in the text report (golden file).
world_failures "$WORK/summary"
run_prtupg_in "$WORK/summary" --preview --summary C: A:
check_eq "summary: exit status of the run" 0 "$STATUS"
compare_golden preview_summary.txt "$(sed "s|$WORK|WORK|g" <<<"$OUTPUT")"
run_prtupg_in "$WORK/summary" --preview C: A:
full=${#OUTPUT}
run_prtupg_in "$WORK/summary" --preview --summary C: A:
check "summary: a tenth of the text report at most" [ $((${#OUTPUT} * 10)) -le "$full" ]

# A missing diskette: which diskette and archive would be asked for, and the
# run goes on as if X was answered; no key is read.
make_fetch_world "$WORK/nodisk"
STDIN_TEXT="yyyy" run_prtupg_in "$WORK/nodisk" --preview C: A:
check "missing diskette: named" has_line \
  "  EPSFONT.FFF (missing): diskette 1, archive DISK1.ARC: diskette not in drive (the run would ask for it; the preview goes on as if X was answered)"
check "missing diskette: no prompt shown" bash -c '! grep -q "Insert Diskette" <<<"$1"' _ "$OUTPUT"

finish
