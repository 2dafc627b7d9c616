# prtupg --check on a clean world and on a table of worlds with one planted
# fault each: the finding names the file (and line) and says why, the exit
# status is 1, and nothing on the drives changes.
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

# Each fault: a name, the shell that plants it, and the finding.
faults=(
  "catalogue without END line"
  "edit '$world/A/PRTUPG.001' '/^END/d'"
  "A:PRTUPG.001: no END line: the run would end with -112 before it enters \\QUILLDIR"

  "a keyword line the reader ignores"
  "edit '$drive/PRINTER.MFG' '3i S-FOO: :\"x\"\\r'"
  "C:\\QUILLDIR\\PRINTER.MFG:3: ignored: \"S-FOO: :\"x\"\": FOO is not a string keyword of this section"

  "a stale stamp"
  "touch -d '1991-06-01 12:00:02' '$drive/EPSFONT.FFF'"
  "C:\\QUILLDIR\\EPSFONT.FFF: stale: its stamp is 76C2, the catalogue's 76C1: the run would replace it from diskette 1, archive DISK1.ARC"

  "an unsafe font file name"
  "edit '$drive/PRINTER.MFG' 's/\"IBMFONT\"/\"IBM\\\\FONT\"/'"
  "C:\\QUILLDIR\\PROPRINT.DRV: unsafe name: its default font file (FF) \"IBM\\FONT\" is not a plain file name and is refused: the run would end with -111"

  "an unsafe archive name"
  "edit '$world/A/PRTUPG.001' 's/^DISK1.ARC/..\\\\DISK1.ARC/'"
  "A:PRTUPG.001:2: unsafe name: the archive \"..\\DISK1.ARC\" is not a plain 8.3 file name: it is never looked for, so the files of its group cannot be fetched"

  "a missing font file"
  "rm '$drive/HPCARTB.FFF'"
  "C:\\QUILLDIR\\HPCARTB.FFF: missing and not in the catalogue: it cannot be had; the font source \"HP 92286B Tms/Proportional 1\" of LASERJET.DRV needs it: LASERJET.DRV would fail with -107"

  "a printer not in PRINTER.MFG"
  "cp '$SOURCE_DIR/examples/C/QUILLDIR/DIABLO.DRV' '$drive/'"
  "C:\\QUILLDIR\\DIABLO.DRV: its printer \"Diablo\" \"630\" is not in PRINTER.MFG: the run would log -122 for it"

  "a font source not in its list"
  "edit '$drive/HPCART.LST' 's/Pluggable Cartridge No. 1318010/Pluggable Cartridge No. 1318099/'"
  "C:\\QUILLDIR\\LASERJET.DRV: the font source \"Pluggable Cartridge No. 1318010\" is not in HPCART.LST: the run would log -116 for it"

  "a search that ends early"
  "edit '$drive/HPCART.LST' 's/^-----/#####/'"
  "C:\\QUILLDIR\\HPCART.LST:5: never read: \"S-NAM: :\"Pluggable Cartridge No. 1318010\"\" and the lines after it: a section that ends at a '#' marker line ends every search of the list"
)
for ((i = 0; i < ${#faults[@]}; i += 3)); do
  make_clean_world
  eval "${faults[i + 1]}"
  before=$(tree_state)
  run_prtupg_in "$world" --check C: A:
  check_eq "${faults[i]}: status 1" 1 "$STATUS"
  check "${faults[i]}: the finding" has_line "${faults[i + 2]}"
  check_eq "${faults[i]}: nothing changed" "$before" "$(tree_state)"
done

# Without the diskette drive the catalogue and the stamps are not checked.
make_clean_world
touch -d '1990-01-01 00:00:00' "$drive/EPSFONT.FFF"
run_prtupg_in "$world" --check C:
check_eq "no diskette drive: clean" 0 "$STATUS"
check "no diskette drive: said so" has_line \
  "Check of C:\\QUILLDIR (no catalogue: give the diskette drive to check it and the stamps):"

finish
