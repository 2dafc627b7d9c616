# What a run says on standard error beside its screen: for each failure the
# one line that names the host file, the system's reason and where the drive
# came from; the closing summary after the driver loop (what converted, what
# not with its code, what was fetched and every file the archive wrote,
# where the originals are and the command that puts them back, which is run
# here); and a run that stopped early. The screen and the exit status stay
# what they were.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/worlds.sh"

w="$WORK/world"
q="$w/C/QUILLDIR"

# Set-ups: each builds the world $w afresh.
sample() { make_sample_world "$w"; }
no_drive_a() { sample && rm -rf "$w/A"; }
no_catalogue() { sample && rm "$w/A/PRTUPG.001"; }
no_end_line() { sample && grep -av '^END' "$w/A/PRTUPG.001" >"$WORK/cat" && mv "$WORK/cat" "$w/A/PRTUPG.001"; }
floppy_elsewhere() { sample && mv "$w/A" "$w/floppy" && rm "$w/floppy/PRTUPG.001"; }
no_quilldir() { sample && mv "$w/C" "$w/c" && rm -r "$w/c/QUILLDIR"; }
no_drivers() { sample && rm "$q"/*.DRV; }
mfg_unlisted() {
  sample && rm "$q/PRINTER.MFG" &&
    grep -v PRINTER.MFG "$w/A/PRTUPG.001" >"$WORK/cat" && mv "$WORK/cat" "$w/A/PRTUPG.001"
}
# DIABLO.DRV (-122) and LASERJET.DRV, which fetches HPSOFT.LST; without
# STANDARD.DRV the run ends with 2.
two_drivers() { sample && rm "$q"/LQ1500.DRV "$q"/PROPRINT.DRV "$q"/STANDARD.DRV; }
no_archive() { two_drivers && rm "$w/A/DISK1.ARC"; }

stopped_at_laserjet() {  # the summary of the sample run stopped at LASERJET.DRV with $1
  cat <<LINES
prtupg: 0 of 5 drivers converted, 2 not: DIABLO.DRV (-122), LASERJET.DRV ($1)
prtupg: the run stopped at LASERJET.DRV with $1; 3 drivers after it were never tried
prtupg: nothing was fetched from the diskettes
prtupg: the drivers not converted are kept unchanged in $q as DIABLO.OLD LASERJET.OLD LQ1500.OLD PROPRINT.OLD STANDARD.OLD
prtupg: to bring them back and run again: prtupg --restore C: && prtupg C: A:
LINES
}

# label | set-up | environment (NAME=value ...) | exit status | standard error
cases=(
  "drive A: not ready|no_drive_a||2|prtupg: the catalogue A:PRTUPG.001 cannot be read: drive A: is not ready (no DOSDRIVE_A, no ./A or ./a)"
  "no catalogue on A:|no_catalogue||2|prtupg: the catalogue A:PRTUPG.001 cannot be read: open $w/A/PRTUPG.001: No such file or directory; drive A: is $w/A (./A)"
  "catalogue without its END line|no_end_line||2|prtupg: the catalogue A:PRTUPG.001 has no END line; drive A: is $w/A (./A)"
  "drive A: from DOSDRIVE_A|floppy_elsewhere|DOSDRIVE_A=floppy|2|prtupg: the catalogue A:PRTUPG.001 cannot be read: open $w/floppy/PRTUPG.001: No such file or directory; drive A: is $w/floppy (DOSDRIVE_A)"
  "DOSDRIVE_C not a folder|sample|DOSDRIVE_C=nowhere|2|prtupg: the driver directory C:\\QUILLDIR cannot be entered: drive C: is not ready (DOSDRIVE_C=nowhere is not a folder)"
  "no QUILLDIR in ./c|no_quilldir||2|prtupg: the driver directory C:\\QUILLDIR cannot be entered: no folder QUILLDIR in $w/c; drive C: is $w/c (./c)"
  "QUILLDIR without drivers|no_drivers||2|prtupg: no driver (*.DRV) in C:\\QUILLDIR ($q)"
  "PRINTER.MFG missing, not listed|mfg_unlisted||2|prtupg: PRINTER.MFG: open $q/PRINTER.MFG: No such file or directory, and the catalogue does not list it
prtupg: the run stopped before the first driver with -121
prtupg: nothing was fetched from the diskettes
prtupg: the drivers not converted are kept unchanged in $q as DIABLO.OLD LASERJET.OLD LQ1500.OLD PROPRINT.OLD STANDARD.OLD
prtupg: to bring them back and run again: prtupg --restore C: && prtupg C: A:"
  "archive not in the drive|no_archive||2|prtupg: waiting for diskette 1: the run looks for DISK1.ARC in $w/A (drive A:, ./A)
prtupg: A:DISK1.ARC: open $w/A/DISK1.ARC: No such file or directory; drive A: is $w/A (./A)
prtupg: HPSOFT.LST: open $q/HPSOFT.LST: No such file or directory, and the fetch from A:DISK1.ARC failed
prtupg: 0 of 2 drivers converted, 2 not: DIABLO.DRV (-122), LASERJET.DRV (-110)
prtupg: the run stopped at LASERJET.DRV with -110; no driver was left untried
prtupg: nothing was fetched from the diskettes
prtupg: the drivers not converted are kept unchanged in $q as DIABLO.OLD LASERJET.OLD
prtupg: to bring them back and run again: prtupg --restore C: && prtupg C: A:"
  "pkxarc not in PATH|sample|PATH=/usr/bin:/bin|2|prtupg: pkxarc: not found in PATH; A:DISK1.ARC was not unpacked
prtupg: HPSOFT.LST: open $q/HPSOFT.LST: No such file or directory, and the fetch from A:DISK1.ARC failed
$(stopped_at_laserjet -110)"
  "one converted, one -122, one fetched|two_drivers||2|prtupg: 1 of 2 drivers converted, 1 not: DIABLO.DRV (-122)
prtupg: fetched from the diskettes: HPSOFT.LST from A:DISK1.ARC, which also wrote EPSFONT.FFF HPSOFTAC.FFF PRINTER.MFG
prtupg: the drivers not converted are kept unchanged in $q as DIABLO.OLD; the converted drivers replaced theirs
prtupg: to give them back their .DRV names: prtupg --restore C:"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' label setup environment want expected <<<"$row"
  expected=${expected%$'\n'}
  $setup
  read -r -a settings <<<"$environment"
  (cd "$w" && env PATH="$BIN_DIR:/usr/bin:/bin" "${settings[@]}" timeout 60 "$PRTUPG" C: A: \
    </dev/null >"$WORK/out" 2>"$WORK/err")
  check_eq "$label: exit status" "$want" "$?"
  check_eq "$label: standard error" "$expected" "$(cat "$WORK/err")"
done

# The command of the summary, answered Y, gives the driver not converted its
# name back.
two_drivers
(cd "$w" && PATH="$BIN_DIR:/usr/bin:/bin" "$PRTUPG" C: A: </dev/null >/dev/null 2>"$WORK/err")
command=$(sed -n 's/^prtupg: to give them back their .DRV names: //p' "$WORK/err")
(cd "$w" && printf y | PATH="$BIN_DIR:/usr/bin:/bin" bash -c "$command" >/dev/null)
check_eq "the summary's command renames DIABLO.OLD back" "DIABLO.DRV EPSFONT.FFF HPCART.LST HPCARTB.FFF HPFONT.FFF HPSOFT.LST HPSOFTAC.FFF IBMFONT.FFF LASERJET.DRV PRINTER.MFG DRVERR.LST" \
  "$(cd "$q" && ls | grep -vx DRVERR.LST | tr '\n' ' ')DRVERR.LST"

# After -121 every driver stands as NAME.OLD: the way back the summary
# gives, answered Y, with PRINTER.MFG back in place, converts them all.
mfg_unlisted
(cd "$w" && PATH="$BIN_DIR:/usr/bin:/bin" "$PRTUPG" C: A: </dev/null >/dev/null 2>"$WORK/err")
command=$(sed -n 's/^prtupg: to bring them back and run again: //p' "$WORK/err")
cp "$SOURCE_DIR/examples/C/QUILLDIR/PRINTER.MFG" "$q/"
touch -d '1991-06-01 12:00:00' "$q/PRINTER.MFG"
(cd "$w" && printf y | PATH="$BIN_DIR:/usr/bin:/bin" bash -c "$command" >/dev/null 2>&1)
check_eq "after -121: the way back and the run again" "0 DIABLO.OLD LASERJET.DRV LQ1500.DRV PROPRINT.DRV STANDARD.DRV" \
  "$? $(cd "$q" && ls *.DRV *.OLD | tr '\n' ' ' | sed 's/ $//')"

# A driver directory the user cannot write (as an unprivileged user, since
# root passes every permission check): the log cannot be created, no
# converted driver can be written, nothing is renamed, and standard error
# says so where the screen speaks of .OLD files.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  sample
  cp "$SOURCE_DIR"/examples/diskette/HPSOFT* "$q/"
  touch -d '1991-06-01 12:00:00' "$q"/HPSOFT*
  chmod 755 "$WORK"
  [ ${#as_user[@]} -gt 0 ] && chown -R 65534:65534 "$w"
  chmod 555 "$q"
  (cd "$w" && PATH="$BIN_DIR:/usr/bin:/bin" "${as_user[@]}" "$PRTUPG" C: A: </dev/null >"$WORK/out" 2>"$WORK/err")
  check_eq "read-only driver directory: exit status" 2 "$?"
  chmod 755 "$q"
  check "read-only driver directory: the screen speaks of .OLD" grep -qF "with the file extension .OLD." "$WORK/out"
  check_eq "read-only driver directory: standard error" "prtupg: the log DRVERR.LST cannot be written: open $q/DRVERR.LST: Permission denied; drive C: is $w/C (./C)
prtupg: LASERJET.DRV not converted (-120): create $q/LASERJET.\$\$\$: Permission denied
prtupg: 0 of 5 drivers converted, 5 not: 4 with -120, 1 with -122
prtupg: not converted: DIABLO.DRV (-122), LASERJET.DRV (-120) and 3 more
prtupg: the rest are not logged: DRVERR.LST could not be written
prtupg: nothing was fetched from the diskettes
prtupg: 5 drivers could not be renamed NAME.OLD and stay as they were: DIABLO.DRV LASERJET.DRV LQ1500.DRV PROPRINT.DRV STANDARD.DRV (rename $q/DIABLO.DRV: Permission denied)" \
    "$(cat "$WORK/err")"
  check_eq "read-only driver directory: nothing renamed" "DIABLO.DRV LASERJET.DRV LQ1500.DRV PROPRINT.DRV STANDARD.DRV" \
    "$(cd "$q" && ls *.DRV *.OLD 2>/dev/null | tr '\n' ' ' | sed 's/ $//')"
else
  echo "skipped the read-only driver directory: running as root without setpriv"
fi
finish
