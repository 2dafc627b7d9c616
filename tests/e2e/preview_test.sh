# prtupg --preview on a table of worlds: every drive stays byte-, name- and
# time-identical, and the report (--json) tells what the real run then does
# on a copy of the same world (lib/preview_check.py), read-only files and a
# read-only C:\QUILLDIR among them. Also the text report, where each driver
# of a world whose archive holds drivers' names ends, and a preview that
# meets a missing diskette.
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
world_archive_drivers() { make_archive_drivers_world "$1"; }
world_read_only_files() {  # every file of C:\QUILLDIR without write permission
  make_archive_drivers_world "$1"
  chmod a-w "$1"/C/QUILLDIR/*
}
# C:\QUILLDIR on a read-only mount (lib/preview_check.py --read-only).
world_read_only_folder() { make_archive_drivers_world "$1"; }

for world in sample failures generated_fetch arc_fetch stale missing_diskette early_stop \
  second_run archive_drivers read_only_files read_only_folder; do
  dir="$WORK/$world"
  "world_$world" "$dir"
  flags=()
  [ "$world" = read_only_folder ] && flags=(--read-only)
  python3 "$SOURCE_DIR/tests/e2e/lib/preview_check.py" "$PRTUPG" "$BIN_DIR" "$dir" "${flags[@]}"
  case $? in
    0) pass ;;
    77) echo "skipped: the world $world" ;;
    *) fail "preview of the world $world" ;;
  esac
done

# Where each driver ends when the archive holds drivers' names: a driver
# converted before the fetch as its converted NAME.DRV (the archive's copy
# becomes NAME.OLD), one that failed before it or was not reached by then
# as nothing (the archive's copy takes its name), the driver whose own
# conversion fetches as its converted file.
make_archive_drivers_world "$WORK/ends"
run_prtupg_in "$WORK/ends" --preview --json C: A:
ends=$(python3 -c 'import json, sys
for d in json.load(sys.stdin)["drivers"]: print(d["name"], d["ends_as"])' <<<"$OUTPUT")
check_eq "archive with drivers: where each driver ends" "AAA.DRV AAA.DRV
DIABLO.DRV None
LASERJET.DRV LASERJET.DRV
LQ1500.DRV LQ1500.DRV
PROPRINT.DRV PROPRINT.DRV
STANDARD.DRV None" "$ends"
run_prtupg_in "$WORK/ends" --preview C: A:
check "archive with drivers: the text says the driver is replaced" has_block "DIABLO.DRV: -122, the printer's model is not in PRINTER.MFG
  printer Diablo, model 630
  ends as nothing: a file unpacked from a diskette replaces it"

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
