# prtupg --check on a clean world and on a table of worlds with one planted
# fault each: the finding names the file (and line), its weight and why;
# an error makes the exit status 1, a warning only with --strict, a note
# never; nothing on the drives changes. The sample drives pass; a broken
# world fails with its errors (golden files).
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"

# The sample drives without their faults: DIABLO.DRV (a printer the
# manufacturers file lacks) gone, the soft-font files installed, every
# support file with the catalogue's stamp.
make_clean_world() {
  make_sample_world "$world"
  rm "$drive/DIABLO.DRV"
  cp "$SOURCE_DIR"/examples/diskette/HPSOFT* "$drive/"
  stamp_support
}
stamp_support() { touch -d '1991-06-01 12:00:00' "$drive"/*.MFG "$drive"/*.FFF "$drive"/*.LST; }
# Edits a file with sed, keeping its CR LF line ends and its time.
edit() {  # edit FILE SED_SCRIPT
  sed -i "$2" "$1"
  stamp_support
}
tree_state() { (cd "$world" && find . -printf '%p %s %T@ %C@\n' | sort && cat "$drive"/*); }

make_clean_world
before=$(tree_state)
run_prtupg_in "$world" --check C: A:
check_eq "clean world: status 0" 0 "$STATUS"
check_eq "clean world: the report" "Check of C:\\QUILLDIR with the catalogue A:PRTUPG.001:
No problems found." "$OUTPUT"
check_eq "clean world: nothing changed" "$before" "$(tree_state)"

# Each fault: a name, the shell that plants it, the exit status without and
# with --strict, and the finding.
faults=(
  "catalogue without END line"
  "edit '$world/A/PRTUPG.001' '/^END/d'" "1 1"
  "A:PRTUPG.001: error: no END line: the run would end with -112 before it enters \\QUILLDIR"

  "a keyword line the reader ignores"
  "edit '$drive/PRINTER.MFG' '3i S-FOO: :\"x\"\\r'" "0 1"
  "C:\\QUILLDIR\\PRINTER.MFG:3: warning: ignored: \"S-FOO: :\"x\"\": FOO is not a string keyword of this section"

  "a long comment line"
  "edit '$drive/PRINTER.MFG' \"3i .. \$(printf '%0300d' 0)\\r\"" "0 0"
  "C:\\QUILLDIR\\PRINTER.MFG:3: note: ignored: \".. 000000000000000000000000000000000000000000000000000000000...\": longer than 253 characters: the rest is read as a line of its own"

  "a stale stamp"
  "touch -d '1991-06-01 12:00:02' '$drive/EPSFONT.FFF'" "0 0"
  "C:\\QUILLDIR\\EPSFONT.FFF: note: stale: it is dated 1991-06-01 12:00:02 (stamp 76C2), the catalogue's stamp is 76C1, as 12:00:00 on that date: the run would replace it from diskette 1, archive DISK1.ARC"

  "an unsafe font file name"
  "edit '$drive/PRINTER.MFG' 's/\"IBMFONT\"/\"IBM\\\\FONT\"/'" "1 1"
  "C:\\QUILLDIR\\PROPRINT.DRV: error: unsafe name: its default font file (FF) \"IBM\\FONT\" is not a plain file name and is refused: the run would end with -111"

  "an unsafe archive name"
  "edit '$world/A/PRTUPG.001' 's/^DISK1.ARC/..\\\\DISK1.ARC/'" "0 1"
  "A:PRTUPG.001:2: warning: unsafe name: the archive \"..\\DISK1.ARC\" is not a plain 8.3 file name: it is never looked for, so the files of its group cannot be fetched"

  "a missing font file"
  "rm '$drive/HPCARTB.FFF'" "0 1"
  "C:\\QUILLDIR\\HPCARTB.FFF: warning: missing and not in the catalogue: it cannot be had; the font source \"HP 92286B Tms/Proportional 1\" of LASERJET.DRV needs it: LASERJET.DRV would fail with -107"

  "a missing name list"
  "rm '$drive/HPCART.LST'" "1 1"
  "C:\\QUILLDIR\\HPCART.LST: error: missing and not in the catalogue: it cannot be had; it is the CLST list of LASERJET.DRV: the run would end with -109"

  "a printer not in PRINTER.MFG"
  "cp '$SOURCE_DIR/examples/C/QUILLDIR/DIABLO.DRV' '$drive/'" "0 1"
  "C:\\QUILLDIR\\DIABLO.DRV: warning: its printer \"Diablo\" \"630\" is not in PRINTER.MFG: the run would log -122 for it"

  "a font source not in its list"
  "edit '$drive/HPCART.LST' 's/Pluggable Cartridge No. 1318010/Pluggable Cartridge No. 1318099/'" "0 1"
  "C:\\QUILLDIR\\LASERJET.DRV: warning: the font source \"Pluggable Cartridge No. 1318010\" is not in HPCART.LST: the run would log -116 for it"

  "a search that ends early"
  "edit '$drive/HPCART.LST' 's/^-----/#####/'" "0 1"
  "C:\\QUILLDIR\\HPCART.LST:5: warning: never read: \"S-NAM: :\"Pluggable Cartridge No. 1318010\"\" and the lines after it: a section that ends at a '#' marker line ends every search of the list"

  "a driver without its table string"
  "sed -i '/^S-TBL/d' '$drive/LQ1500.DRV'" "1 1"
  "C:\\QUILLDIR\\LQ1500.DRV: error: the run would end at this driver with -3 (a driver has no table string (TBL))"
)
for ((i = 0; i < ${#faults[@]}; i += 4)); do
  read -r want strict <<<"${faults[i + 2]}"
  make_clean_world
  eval "${faults[i + 1]}"
  before=$(tree_state)
  run_prtupg_in "$world" --check C: A:
  check_eq "${faults[i]}: status" "$want" "$STATUS"
  check "${faults[i]}: the finding" has_line "${faults[i + 3]}"
  run_prtupg_in "$world" --check --strict C: A:
  check_eq "${faults[i]}: status with --strict" "$strict" "$STATUS"
  check_eq "${faults[i]}: nothing changed" "$before" "$(tree_state)"
done

# The sample drives as they come: a driver the run will not convert (a
# warning) and a support file it will fetch (a note); the check passes
# unless --strict. A broken world: its errors, and the check fails.
make_sample_world "$world"
run_prtupg_in "$world" --check C: A:
check_eq "sample drives: status 0" 0 "$STATUS"
compare_golden check_sample.txt "$OUTPUT"
run_prtupg_in "$world" --check C: A: --strict
check_eq "sample drives, --strict: status 1" 1 "$STATUS"
make_sample_world "$world"
grep -av '^END' "$world/A/PRTUPG.001" >"$WORK/cat" && mv "$WORK/cat" "$world/A/PRTUPG.001"
sed -i '/^S-TBL/d' "$drive/LQ1500.DRV"
rm "$drive/HPCART.LST"
run_prtupg_in "$world" --check C: A:
check_eq "broken world: status 1" 1 "$STATUS"
compare_golden check_broken.txt "$OUTPUT"

# Without the diskette drive the catalogue and the stamps are not checked.
make_clean_world
touch -d '1990-01-01 00:00:00' "$drive/EPSFONT.FFF"
run_prtupg_in "$world" --check C:
check_eq "no diskette drive: clean" 0 "$STATUS"
check "no diskette drive: said so" has_line \
  "Check of C:\\QUILLDIR (no catalogue: give the diskette drive to check it and the stamps):"

finish
