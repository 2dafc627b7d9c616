# Bad input at the edges of whole runs: a driver directory that cannot be
# read or written, drivers that are folders, FIFOs or links to outside,
# names with bytes outside ASCII, NUL bytes in files, closed standard
# streams. Each run gets a clear outcome from the program's codes within a
# time limit, and no file outside what the run may change is touched.
source "$(dirname "$0")/lib/common.sh"

# Runs prtupg in $1 with C: A:, as the user given by $AS (a command prefix),
# standard input from /dev/null unless the caller redirects; sets STATUS and
# OUTPUT.
run_as() {
  local dir=$1
  shift
  OUTPUT=$(cd "$dir" && PATH="$BIN_DIR:/usr/bin:/bin" timeout 30 ${AS:-} "$PRTUPG" C: A: "$@")
  STATUS=$?
}
tree_sum() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha1sum; find . -type l | sort); }

# The reference: the sample drives converted without any fault.
make_sample_world "$WORK/reference"
run_as "$WORK/reference" </dev/null
check_eq "reference run" 0 "$STATUS"
standard_converted=$(cat "$WORK/reference/C/QUILLDIR/STANDARD.DRV")

# ---- Permission bits: the program runs as an unprivileged user, since
# root passes every permission check.
AS=
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null; then
    AS="setpriv --reuid=65534 --regid=65534 --clear-groups"
  else
    AS=skip
    echo "skipped the permission cases: running as root and setpriv is missing"
  fi
fi
if [ "$AS" != skip ]; then
  chmod 755 "$WORK"
  for mode in 000 311 555; do
    world="$WORK/mode$mode"
    make_sample_world "$world"
    [ -n "$AS" ] && chown -R 65534:65534 "$world"
    before=$(chmod 755 "$world/C/QUILLDIR" && tree_sum "$world/C/QUILLDIR")
    chmod "$mode" "$world/C/QUILLDIR"
    run_as "$world" </dev/null
    chmod 755 "$world/C/QUILLDIR"
    check_eq "directory mode $mode: exit status" 2 "$STATUS"
    case $mode in
      000 | 311)  # cannot be entered, or entered but not listed: no drivers
        check "directory mode $mode: no drivers found" grep -qF "Unable to find any drivers (*.DRV files) in QUILLDIR" <<<"$OUTPUT"
        check "directory mode $mode: -104" grep -qxF " (-104)" <<<"$OUTPUT"
        ;;
      555)  # read-only: nothing can be written or unpacked; LASERJET needs
        # a list from the diskette, which cannot be unpacked: -110
        check "read-only directory: -110" grep -qxF " (-110)" <<<"$OUTPUT"
        ;;
    esac
    after=$(tree_sum "$world/C/QUILLDIR" | grep -v ' ./DRVERR.LST$')
    check_eq "directory mode $mode: the drivers untouched" "$before" "$after"
  done
  AS=
fi

# ---- Drivers that are no regular files, and links to files outside.
world="$WORK/links"
make_sample_world "$world"
quill="$world/C/QUILLDIR"
mkdir -p "$world/outside" "$quill/FOLDER.DRV"
cp "$quill/PROPRINT.DRV" "$world/outside/OUTSIDE.DRV"
echo "the log must not be written here" >"$world/outside/VICTIM"
cp "$world/outside/VICTIM" "$world/outside/VICTIM2"
mkfifo "$quill/PIPE.DRV"
ln -s ../../outside/OUTSIDE.DRV "$quill/LINK.DRV"
ln -s ../../outside/VICTIM2 "$quill/STANDARD.\$\$\$"
ln -s ../../outside/VICTIM "$quill/DRVERR.LST"
outside_before=$(tree_sum "$world/outside")
run_as "$world" </dev/null
check_eq "folders, FIFOs and links: exit status" 0 "$STATUS"
check_eq "nothing outside changed" "$outside_before" "$(tree_sum "$world/outside")"
check "the folder left alone" test -d "$quill/FOLDER.DRV"
check "the FIFO left alone" test -p "$quill/PIPE.DRV"
check "the link left alone" test -L "$quill/LINK.DRV"
check "the log is a file of its own" bash -c "[ -f '$quill/DRVERR.LST' ] && [ ! -L '$quill/DRVERR.LST' ]"
check_eq "STANDARD converted over the link in its way" "$standard_converted" "$(cat "$quill/STANDARD.DRV")"
check "no STANDARD.\$\$\$ left" test ! -e "$quill/STANDARD.\$\$\$"

# ---- Names with bytes outside ASCII: valid 8.3 names with bytes 80 to FF
# are drivers, shown as their code page 437 glyphs; a control character
# makes a name no 8.3 name, never a sequence on the terminal.
world="$WORK/names"
make_sample_world "$world"
quill="$world/C/QUILLDIR"
cp "$quill/PROPRINT.DRV" "$quill/"$'\x82'"TUDE.DRV"
cp "$quill/PROPRINT.DRV" "$quill/ÉCOLE.DRV"
cp "$quill/PROPRINT.DRV" "$quill/"$'A\x1b[2J'".DRV"
cp "$quill/PROPRINT.DRV" "$quill/"$'N\nL.DRV'
run_as "$world" </dev/null
check_eq "names: exit status" 0 "$STATUS"
check "byte 82 shown as its glyph" grep -qF "Updating driver: éTUDE.DRV" <<<"$OUTPUT"
check "UTF-8 bytes shown as their glyphs" grep -qF "Updating driver: ├ëCOLE.DRV" <<<"$OUTPUT"
check "no escape byte in the transcript" bash -c "! grep -q \$'\\x1b' <<<\"\$1\"" _ "$OUTPUT"
check "byte 82 driver converted" cmp -s "$quill/"$'\x82'"TUDE.DRV" "$WORK/reference/C/QUILLDIR/PROPRINT.DRV"
check "UTF-8 named driver converted" cmp -s "$quill/ÉCOLE.DRV" "$WORK/reference/C/QUILLDIR/PROPRINT.DRV"
check "control-character names left alone" bash -c "[ -f '$quill/'\$'A\\x1b[2J.DRV' ] && [ -f '$quill/'\$'N\\nL.DRV' ]"

# ---- NUL bytes: a NUL ends its line's text; a file of NULs is no driver.
world="$WORK/nul"
make_sample_world "$world"
quill="$world/C/QUILLDIR"
python3 - "$quill" <<'EOF'
import sys
quill = sys.argv[1]
path = quill + "/STANDARD.DRV"
text = open(path, "rb").read()
text = text.replace(b'"Epson X"\r\n', b'"Epson X"\0 trailing junk\r\n', 1)
text = text.replace(b"V-PORT: :1\r\n", b"V-PORT: :1\0\0\0\r\n\0\0\0\0\r\n", 1)
open(path, "wb").write(text)
mfg = quill + "/PRINTER.MFG"
text = open(mfg, "rb").read()
open(mfg, "wb").write(text.replace(b"one block per manufacturer,", b"one block\0per manufacturer,", 1))
EOF
touch -d '1991-06-01 12:00:00' "$quill/PRINTER.MFG"
run_as "$world" </dev/null
check_eq "NUL bytes in lines: exit status" 0 "$STATUS"
check_eq "NUL bytes in lines: STANDARD converted as without them" "$standard_converted" "$(cat "$quill/STANDARD.DRV")"
world="$WORK/nulfile"
make_sample_world "$world"
head -c 4096 /dev/zero >"$world/C/QUILLDIR/AAA.DRV"
run_as "$world" </dev/null
check_eq "a driver of NULs: exit status" 2 "$STATUS"
check "a driver of NULs ends the run with the reader's code" grep -qxF " (-18)" <<<"$OUTPUT"
check "a driver of NULs kept" cmp -s "$world/C/QUILLDIR/AAA.OLD" <(head -c 4096 /dev/zero)
check "the drivers after it kept" test -f "$world/C/QUILLDIR/STANDARD.OLD"
world="$WORK/fifocat"
mkdir -p "$world/C/QUILLDIR" "$world/A"
mkfifo "$world/A/PRTUPG.001"
run_as "$world" </dev/null
check_eq "a FIFO as the catalogue: -98 at once" "2" "$STATUS"
check "a FIFO as the catalogue: the message" grep -qF "The file PRTUPG.001 is missing." <<<"$OUTPUT"

# ---- Closed standard streams: the answers of a closed input, and no
# output that lands in a file the program opened instead of the screen.
for stream in '<&-' '>&-' '2>&-' '<&- >&- 2>&-'; do
  world="$WORK/closed"
  make_sample_world "$world"
  rm -f "$world/A/DISK1.ARC"  # the prompt for the diskette comes too
  before=$(tree_sum "$world/C/QUILLDIR/" | grep -v -e DRV -e OLD)
  OUTPUT=$(cd "$world" && eval "PATH='$BIN_DIR:/usr/bin:/bin' timeout 30 '$PRTUPG' C: A: $stream")
  STATUS=$?
  # LASERJET needs a list from the missing diskette: the closed input
  # answers the prompt with X, and the run ends with -110.
  check_eq "closed $stream: ends with the code of the missing list" 2 "$STATUS"
  check "closed $stream: the log closed" grep -q "free memory at exit" "$world/C/QUILLDIR/DRVERR.LST"
  check "closed $stream: -110 logged" grep -q "Terminated with  : -110" "$world/C/QUILLDIR/DRVERR.LST"
  check_eq "closed $stream: support files unchanged" "$before" \
    "$(tree_sum "$world/C/QUILLDIR/" | grep -v -e DRV -e OLD -e DRVERR.LST)"
done
world="$WORK/closed-in"
make_sample_world "$world"
OUTPUT=$(cd "$world" && PATH="$BIN_DIR:/usr/bin:/bin" timeout 30 "$PRTUPG" C: A: <&-)
STATUS=$?
check_eq "closed input: the question answered N, the run completes" 0 "$STATUS"
check "closed input: the question was asked" grep -qF "updated? (Y/N)" <<<"$OUTPUT"

finish
