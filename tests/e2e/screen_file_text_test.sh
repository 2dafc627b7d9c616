# Text from files in a real terminal at 80 x 25: driver file names with
# bytes 80 to FF and a diskette label from the catalogue that is an escape
# sequence are shown as code page 437 glyphs; no byte of
# theirs reaches the terminal as a control.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/worlds.sh"
require_tmux

world="$WORK/world"
make_sample_world "$world"
quill="$world/C/QUILLDIR"
mv "$world/A/DISK1.ARC" "$world/DISK1.ARC"
rm "$quill/EPSFONT.FFF"
# CAFé.DRV converts (after fetching EPSFONT.FFF); ÉTé.DRV, the last driver,
# is not updated and its -122 becomes the run's code.
write_driver "$quill/CAF"$'\x82'".DRV" Epson FX-80
write_driver "$quill/"$'\x90'"T"$'\x82'".DRV" Nobody Nothing
# The label (three characters at most): "ESC [J", erase the screen below.
printf '%s\r\n' '#' 'DISK1.ARC' $'\x1b[J' 'PRINTER.MFG 76C1' \
  'EPSFONT.FFF 76C1' 'HPSOFT.LST 76C1' 'HPSOFTAC.FFF 76C1' 'END' >"$world/A/PRTUPG.001"

tmux_start_program 80 25 "$world" "$PRTUPG C: A:"
prompt="Insert Diskette ←[J in drive A: and press any key to continue"
tmux_wait_text 4 18 "$prompt" || fail "label not shown as glyphs"
check_eq "driver name as glyphs" "Updating driver: CAFé.DRV" "$(tmux_text 6 7 25)"
check_eq "screen not cleared" " Quillan Driver Upgrade Program " "$(tmux_text 20 2 32)"

mv "$world/DISK1.ARC" "$world/A/DISK1.ARC"
tmux_type k
tmux_wait_text 6 11 "updated? (Y/N) " || fail "no not-updated question"
tmux_type y
check_eq "exit status" 2 "$(tmux_wait_exit)"
check_eq "first name" "DIABLO.OLD" "$(tmux_text 6 6 10)"
check_eq "name with bytes 90 and 82" "ÉTé.OLD" "$(tmux_text 42 6 7)"
check_eq "final report" "Driver upgrade terminated before successful completion." "$(tmux_text 6 7 55)"
check_eq "code on row 17" " (-122) " "$(tmux_text 6 17 8)"
check "converted under its own name" test -f "$quill/CAF"$'\x82'".DRV"
check "kept under its own name" test -f "$quill/"$'\x90'"T"$'\x82'".OLD"
check "terminal output is UTF-8 throughout" iconv -f UTF-8 -t UTF-8 -o /dev/null "$WORK/tty.log"
check_eq "no erase sequence" 0 "$(grep -c $'\e\\[J' "$WORK/tty.log")"

finish
