# A full disk in a real terminal at 80 x 25 (a small tmpfs as drive C:,
# mounted when the test runs as root): the converted driver cannot be
# written (-129), so the write-failure list takes rows 6 to 8 and the
# not-updated list and question move to rows 9 to 14; after N the
# recommendation follows and the code stands on row 17. The driver whose
# write failed is kept whole as .OLD.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
require_tmux

world="$WORK/world"
make_sample_world "$world"
cp "$SOURCE_DIR"/examples/diskette/HPSOFT* "$world/C/QUILLDIR/"
touch -d '1991-06-01 12:00:00' "$world"/C/QUILLDIR/HPSOFT*
mv "$world/C" "$WORK/C.files"
mkdir "$world/C"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=256k tmpfs "$world/C" 2>/dev/null; then
  echo "skipped: a small tmpfs cannot be mounted here (needs root)"
  exit 77
fi
cleanup_hooks+=("umount -l '$world/C'")
cp -a "$WORK/C.files/QUILLDIR" "$world/C/"
# Fill the disk: DIABLO.DRV fails before anything is written, LASERJET.DRV
# converts and its NAME.$$$ finds no room.
dd if=/dev/zero of="$world/C/FILLER" bs=4k 2>/dev/null

tmux_start_program 80 25 "$world" "$PRTUPG C: A:"
tmux_wait_text 6 14 "updated? (Y/N) " || fail "no not-updated question on row 14"
check_eq "write failure, row 6" "A failure occurred writing to disk during driver upgrading," "$(tmux_text 6 6 59)"
check_eq "write failure, row 7" "probably because of insufficient disk space." "$(tmux_text 6 7 44)"
check_eq "not-updated list, row 9" "One or more of your printer drivers were not successfully" "$(tmux_text 6 9 57)"
check_eq "not-updated list, row 12" "to replace them." "$(tmux_text 6 12 16)"
check_eq "question, row 13" "Would you like to see a list of the files that were not" "$(tmux_text 6 13 55)"
tmux_type n
check_eq "exit status" 2 "$(tmux_wait_exit)"
check_eq "recommendation, row 15" "Recommendation:  make more disk space available.  Then" "$(tmux_text 6 15 54)"
check_eq "code on row 17" " (-129) " "$(tmux_text 6 17 8)"
check_eq "cursor on a fresh line below the report" "0 20" "$(tmux_cursor)"
check "the driver kept whole" cmp -s "$SOURCE_DIR/examples/C/QUILLDIR/LASERJET.DRV" "$world/C/QUILLDIR/LASERJET.OLD"
check_eq "no partial driver or temporary file" "" "$(ls -A "$world/C/QUILLDIR" | grep -vE '\.(OLD|LST|FFF|MFG)$')"

finish
