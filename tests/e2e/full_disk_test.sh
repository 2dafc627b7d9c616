# Whole runs on a really full disk: drive C: is a small tmpfs, sized from
# the files it holds so that a converted driver cannot be written whole.
#   The final write (NAME.$$$) fails: -129 ends the run, the disk-space
#   messages are shown, the driver read stays intact (NAME.OLD after the
#   exchange), and neither NAME.$$$ nor a temporary file is left.
#   The in-place write of a first pass fails: the driver keeps its previous
#   contents, its log line has -1, and the run goes on.
#   The extractor cannot unpack a missing PRINTER.MFG: it exits 7, the run
#   ends with -121 and the disk-space messages, and no partial file is left.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

if [ "$(id -u)" != 0 ]; then
  echo "skipped: needs root for tmpfs"
  exit 77
fi

world="$WORK/world"
drive="$world/C/QUILLDIR"
source_dir="$FIXTURES/conversion/C/QUILLDIR"
page=$(getconf PAGESIZE)
mounted=""
unmount() {
  if [ -n "$mounted" ]; then
    cd / && umount "$mounted"
    mounted=""
  fi
}
cleanup_hooks+=("unmount")

# A driver of the fixture's Epson printer with many symbol sets, so that
# its converted form takes several pages; with "retry" it also has a font
# that no candidate fits, so that the first pass writes it in place.
write_big_driver() {  # write_big_driver PATH [retry]
  {
    printf '%s\n' 'S-MFG: :"Epson X"' 'S-MOD: :"FX-80"' 'S-TBL: :"EPSOLD"' 'V-PORT: :1'
    local i
    for i in $(seq 1 150); do
      [ "$i" = 1 ] && echo '######' || echo '------'
      printf 'S-TSN: :"Symbol set number %03d of a big driver"\nV-TSI: :1\n' "$i"
    done
    printf '%s\n' '#1####' 'S-TF: :"Courier"' 'S-FS: :"Courier 10"' 'V-WD: :10' 'V-HT: :12'
    if [ "${2:-}" = retry ]; then
      printf '%s\n' '#2####' 'S-TF: :"Mono"' 'S-FS: :"Mono 12"' 'V-WD: :12' 'V-HT: :10'
    fi
    echo END
  } | crlf_file "$1"
}

pages_of() {  # pages_of FILE...: the pages the files take on tmpfs
  local total=0 file size
  for file in "$@"; do
    size=$(stat -c %s "$file")
    total=$((total + (size + page - 1) / page))
  done
  echo "$total"
}

# Lays out the driver directory in $WORK/layout: the support files and the
# drivers named (each NAME=big, NAME=retry or NAME=small), and converts a
# copy on an ordinary disk to learn the size of each converted driver.
make_layout() {  # make_layout NAME=KIND...
  local layout="$WORK/layout/C/QUILLDIR" driver
  rm -rf "$WORK/layout" "$WORK/dry"
  mkdir -p "$layout" "$WORK/layout/A"
  printf 'END\r\n' >"$WORK/layout/A/PRTUPG.001"
  cp "$source_dir/PRINTER.MFG" "$source_dir/EPSF.FFF" "$layout/"
  for driver in "$@"; do
    case ${driver#*=} in
      big) write_big_driver "$layout/${driver%%=*}" ;;
      retry) write_big_driver "$layout/${driver%%=*}" retry ;;
      small) cp "$source_dir/EPSONX.DRV" "$layout/${driver%%=*}" ;;
    esac
  done
  cp -R "$WORK/layout" "$WORK/dry"
  run_prtupg_in "$WORK/dry" C: A:
  check_eq "dry run on an ordinary disk converts" "$(expected_log_end 0 0)" \
    "$(log_without_memory "$WORK/dry/C/QUILLDIR")"
}

# Mounts a tmpfs as drive C: with the layout's files and room for FREE more
# pages; false (and the test skipped) when tmpfs cannot be mounted.
mount_drive() {  # mount_drive FREE_PAGES
  unmount
  rm -rf "$world"
  mkdir -p "$world/C"
  cp -R "$WORK/layout/A" "$world/"
  local used
  used=$(pages_of "$WORK/layout/C/QUILLDIR"/*)
  mount -t tmpfs -o size=$(((used + $1) * page / 1024))k tmpfs "$world/C" 2>/dev/null || return 1
  mounted="$world/C"
  cp -R "$WORK/layout/C/QUILLDIR" "$world/C/"
}

unchanged() {  # unchanged ORIGINAL_NAME NAME
  cmp -s "$WORK/layout/C/QUILLDIR/$1" "$drive/$2"
}

recommendation="Recommendation:  make more disk space available.  Then
rename the .OLD drivers with the extension .DRV, and run
the program PRTUPG to convert them to the current revision
level."

# The final write fails: one page less than BIG's converted form needs
# (the log still finds its page once the incomplete file is gone).
make_layout BIG.DRV=big LATER.DRV=small
needed=$(pages_of "$WORK/dry/C/QUILLDIR/BIG.DRV")
check "BIG's converted form takes more than one page" test "$needed" -gt 1
if ! mount_drive $((needed - 1)); then
  echo "skipped: needs root for tmpfs (mount failed)"
  exit 77
fi
run_prtupg_in "$world" C: A:
check "-129 on the frame's bottom line" has_line " (-129)"
check_eq "exit status" 2 "$STATUS"
check "write-failure list" has_block "working...
A failure occurred writing to disk during driver upgrading,
probably because of insufficient disk space.
One or more of your printer drivers were not successfully"
check "recommendation" has_block "updated? (Y/N) N (end of input)
$recommendation
Driver upgrade terminated before successful completion."
check_eq "log: -129 raised, not logged per driver" "$(expected_log_end -129 2)" \
  "$(log_without_memory "$drive")"
check "the driver read intact as .OLD" unchanged BIG.DRV BIG.OLD
check "the driver after it never converted" unchanged LATER.DRV LATER.OLD
check_eq "no BIG.\$\$\$, no temporary file" "BIG.OLD DRVERR.LST EPSF.FFF LATER.OLD PRINTER.MFG" \
  "$(files_in "$drive")"
# With the page it lacked (and one for the log), the same run converts.
mount_drive $((needed + 1)) || fail "tmpfs could not be mounted again"
run_prtupg_in "$world" C: A:
check_eq "one page more: converted" "$(expected_log_end 0 0)" "$(log_without_memory "$drive")"
unmount

# The in-place write of the first pass fails: RETRY keeps its contents and
# is logged with -1; the run goes on and converts SMALL.
make_layout RETRY.DRV=retry SMALL.DRV=small
needed=$(pages_of "$WORK/dry/C/QUILLDIR/RETRY.DRV")
check "RETRY's converted form takes more than one page" test "$needed" -gt 1
mount_drive $((needed - 1)) || fail "tmpfs could not be mounted again"
run_prtupg_in "$world" C: A:
check_eq "log: RETRY with -1, the run's code the last driver's" "RETRY.DRV : -1
$(expected_log_end 0 1)" "$(log_without_memory "$drive")"
check "the driver's previous contents intact" unchanged RETRY.DRV RETRY.OLD
check "the next driver converted" cmp "$WORK/dry/C/QUILLDIR/SMALL.DRV" "$drive/SMALL.DRV"
check_eq "no temporary file" "DRVERR.LST EPSF.FFF PRINTER.MFG RETRY.OLD SMALL.DRV" \
  "$(files_in "$drive")"
check "no disk-space messages for an in-place write" \
  bash -c '! grep -qE "insufficient disk space|Recommendation" <<<"$1"' _ "$OUTPUT"
mount_drive $((needed + 1)) || fail "tmpfs could not be mounted again"
run_prtupg_in "$world" C: A:
check_eq "one page more: both converted" "$(expected_log_end 0 0)" "$(log_without_memory "$drive")"
unmount

# The extractor meets the full disk: PRINTER.MFG, missing and listed, is in
# the archive but takes two pages where one is free. The real pkxarc exits
# 7, leaving no partial file; the run ends with -121 and the disk-space
# messages.
if command -v arc >/dev/null; then
  archive_src="$WORK/archive"
  mkdir -p "$archive_src"
  {
    for i in $(seq 1 120); do printf '.. Padding line %03d of a large manufacturers file\n' "$i"; done
    tr -d '\r' <"$source_dir/PRINTER.MFG"
  } | crlf_file "$archive_src/PRINTER.MFG"
  touch -d '1991-06-01 12:00:00' "$archive_src/PRINTER.MFG"
  (cd "$archive_src" && arc a DISK1.ARC PRINTER.MFG >/dev/null) || fail "arc could not build the archive"
  make_layout STANDARD.DRV=small
  rm "$WORK/layout/C/QUILLDIR/PRINTER.MFG"
  cp "$archive_src/DISK1.ARC" "$WORK/layout/A/"
  printf '%s\r\n' '#' DISK1.ARC 1 'PRINTER.MFG 76C1' END >"$WORK/layout/A/PRTUPG.001"
  check "the member takes two pages" test "$(pages_of "$archive_src/PRINTER.MFG")" = 2
  mount_drive 1 || fail "tmpfs could not be mounted again"
  run_prtupg_in "$world" C: A:
  check "extractor on a full disk: -121" has_line " (-121)"
  check "extractor on a full disk: write-failure list" \
    has_line "probably because of insufficient disk space."
  check "extractor on a full disk: recommendation" has_block "$recommendation
Driver upgrade terminated before successful completion."
  check_eq "extractor on a full disk: no partial member, no temporary file" \
    "DRVERR.LST EPSF.FFF STANDARD.OLD" "$(files_in "$drive")"
  check "extractor on a full disk: the driver intact" unchanged STANDARD.DRV STANDARD.OLD
  unmount
else
  echo "skipped: the extractor on a full disk needs arc"
fi

finish
