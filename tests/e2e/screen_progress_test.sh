# The progress line in a real terminal at 80 x 25, caught mid-run: the
# second font of a group needs a font file from the diskette, so the
# program waits at the diskette prompt with "working..." on row 8 and the
# spinner, moved on to "*", at column 20.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux


world="$WORK/world"
make_sample_world "$world"
quill="$world/C/QUILLDIR"
rm "$quill"/{DIABLO,LASERJET,LQ1500,PROPRINT}.DRV
cp "$SOURCE_DIR/examples/diskette/HPSOFT.LST" "$quill/"
touch -d '1991-06-01 12:00:00' "$quill/HPSOFT.LST"
mv "$world/A/DISK1.ARC" "$world/DISK1.ARC"
# One group of two fonts; the second comes from the soft-font list.
printf '%s\r\n' '.. Printer driver' 'S-MFG: :"Hewlett-Packard"' 'S-MOD: :"LaserJet II"' \
  'S-TBL: :"HPLJ2OLD"' 'V-PORT: :1' '######' 'S-TSN: :"Roman-8"' 'V-TSI: :1' \
  '#1####' 'S-TF: :"Line Printer"' 'S-FS: :"Line Printer 16.6"' 'V-USED: :1' 'V-WD: :16' 'V-HT: :8' \
  '-2----' 'S-TF: :"Line Printer"' 'S-FS: :"Line Printer Soft"' 'S-SRCN: :"HP soft fonts AC"' \
  'S-SRCF: :"AC"' 'V-USED: :1' 'V-WD: :16' 'V-HT: :8' '' 'END' >"$quill/SPIN.DRV"

tmux_start_program 80 25 "$world" "$PRTUPG C: A:"
tmux_wait_text 4 18 "Insert Diskette 1 in drive A: and press any key to continue" ||
  fail "no diskette prompt for the soft font file"
check_eq "driver line" "Updating driver: SPIN.DRV" "$(tmux_text 6 7 25)"
check_eq "progress line" "working...    " "$(tmux_text 6 8 14)"
check_eq "spinner of the second font" "*" "$(tmux_text 20 8 1)"
check_eq "rest of row 8" "$(blanks 47)" "$(tmux_text 21 8 47)"
check_eq "row 9 blank" "$(blanks 62)" "$(tmux_text 6 9 62)"

mv "$world/DISK1.ARC" "$world/A/DISK1.ARC"
tmux_type k
check_eq "exit status" 0 "$(tmux_wait_exit)"
check_eq "nothing to report, final report on row 6" "Driver upgrade completed." "$(tmux_text 6 6 25)"
check "the soft font replaced the driver's" grep -qF 'S-FS: :"Line Printer 8.5 pt"' "$quill/SPIN.DRV"

finish
