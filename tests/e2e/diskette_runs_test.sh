# Whole runs that need the distribution diskette: a real ARC archive (made
# here with the archiver arc) on A:, its catalogue PRTUPG.001 beside it, and
# the support files missing, stale, current or read-only on C:. Checks the
# fetch, the stamp test on both sides of a two-second DOS step, the insert
# and retry prompts answered from standard input, which extractor is run,
# and an extractor that reports a full disk. "unpacking files..." stands on
# the row of the conversion's progress line, so the transcript may join
# them: it is counted as text, not as a line.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

if ! command -v arc >/dev/null; then
  echo "skipped: arc is not installed"
  exit 77
fi

world="$WORK/world"
drive="$world/C/QUILLDIR"
source_dir="$FIXTURES/conversion/C/QUILLDIR"
converted="$FIXTURES/conversion/expected/EPSONX.DRV"
# 1 June 1991 12:00:00 as the sum of its DOS time and date words.
stamp_1200=76C1
real_path="$BIN_DIR:/usr/bin:/bin"
# The runs take the extractor from PATH: the program runs from a folder of
# its own (the build's, which holds pkxarc, is tried at the end).
built="$PRTUPG"
PRTUPG=$(program_alone)

# The archive: the current PRINTER.MFG and EPSF.FFF, dated 1991-06-01 12:00.
archive_src="$WORK/archive"
mkdir -p "$archive_src"
cp "$source_dir/PRINTER.MFG" "$source_dir/EPSF.FFF" "$archive_src/"
touch -d '1991-06-01 12:00:00' "$archive_src"/*
(cd "$archive_src" && arc a DISK1.ARC PRINTER.MFG EPSF.FFF >/dev/null) ||
  fail "arc could not build the archive"

# A stale EPSF.FFF: its first candidate has another FS, which a conversion
# that used it would show.
stale_fonts="$WORK/STALE.FFF"
sed 's/"Courier Prime"/"Courier Stale"/' "$source_dir/EPSF.FFF" >"$stale_fonts"

# A world with STANDARD.DRV (the fixture's EPSONX.DRV), the archive on A:
# and a catalogue that lists both support files with the given stamp for
# EPSF.FFF. The support files are not installed.
make_diskette_world() {  # make_diskette_world [EPSF_STAMP]
  rm -rf "$world"
  mkdir -p "$drive" "$world/A"
  cp "$source_dir/EPSONX.DRV" "$drive/STANDARD.DRV"
  cp "$archive_src/DISK1.ARC" "$world/A/"
  printf '%s\r\n' '#' DISK1.ARC 2 "PRINTER.MFG $stamp_1200" "EPSF.FFF ${1:-$stamp_1200}" END \
    >"$world/A/PRTUPG.001"
}

# Installs a support file from $2 with the modification time $3 (UTC).
install_support() {  # install_support NAME SOURCE TIME
  cp "$2" "$drive/$1"
  touch -d "$3" "$drive/$1"
}

converted_ok() {  # converted_ok DESCRIPTION
  check_eq "$1: exit status" 0 "$STATUS"
  check "$1: converted with the current fonts" cmp "$converted" "$drive/STANDARD.DRV"
  check_eq "$1: log" "$(expected_log_end 0 0)" "$(log_without_memory "$drive")"
}

fetched_once() {  # fetched_once DESCRIPTION
  check_eq "$1: unpacked once" 1 "$(count_text "unpacking files...")"
  check "$1: no insert prompt" bash -c '! grep -qF "Insert Diskette" <<<"$1"' _ "$OUTPUT"
  check "$1: the extractor's messages silenced" bash -c '! grep -qiF "extract" <<<"$1"' _ "$OUTPUT"
}

# The installed file is the archive's: its bytes and its time.
is_archive_copy() {  # is_archive_copy NAME
  cmp -s "$archive_src/$1" "$drive/$1" &&
    [ "$(stat -c %Y "$drive/$1")" = "$(date -d '1991-06-01 12:00:00' +%s)" ]
}

# PRINTER.MFG missing but listed: fetched without a prompt, the run converts.
make_diskette_world
run_prtupg_in "$world" C: A:
converted_ok "missing PRINTER.MFG"
fetched_once "missing PRINTER.MFG"
check "missing PRINTER.MFG: fetched with its time" is_archive_copy PRINTER.MFG
check "missing PRINTER.MFG: the whole archive unpacked" is_archive_copy EPSF.FFF

# The stamp test of an installed EPSF.FFF (PRINTER.MFG current): each case
# is the file's time, the catalogue's stamp for it, and whether it is
# fetched. A stale file is replaced before use; a time one second later in
# the same two-second step of the DOS time word is current.
while IFS='|' read -r what time epsf_stamp fetched; do
  make_diskette_world "$epsf_stamp"
  install_support PRINTER.MFG "$source_dir/PRINTER.MFG" '1991-06-01 12:00:00'
  install_support EPSF.FFF "$stale_fonts" "$time"
  run_prtupg_in "$world" C: A:
  if [ "$fetched" = yes ]; then
    converted_ok "$what"
    fetched_once "$what"
    check "$what: replaced by the archive's copy" is_archive_copy EPSF.FFF
  else
    check_eq "$what: no fetch" 0 "$(count_text "unpacking files...")"
    check "$what: the installed copy kept" cmp -s "$stale_fonts" "$drive/EPSF.FFF"
    check "$what: and used" grep -qF '"Courier Stale"' "$drive/STANDARD.DRV"
  fi
done <<EOF
two seconds later|1991-06-01 12:00:02|$stamp_1200|yes
two seconds earlier|1991-06-01 11:59:58|$stamp_1200|yes
catalogue stamp one above|1991-06-01 12:00:00|76C2|yes
catalogue stamp one below|1991-06-01 12:00:00|76C0|yes
same stamp|1991-06-01 12:00:00|$stamp_1200|no
one second later, same step|1991-06-01 12:00:01|$stamp_1200|no
EOF

# The stamp is taken in local time: 10:00 UTC is 12:00 two hours east of
# Greenwich, and current there.
for zone_case in "UTC+2|1991-06-01 10:00:00 UTC|no" "UTC+2|1991-06-01 12:00:00 UTC|yes"; do
  IFS='|' read -r zone time fetched <<<"$zone_case"
  make_diskette_world
  install_support PRINTER.MFG "$source_dir/PRINTER.MFG" "$time"
  install_support EPSF.FFF "$source_dir/EPSF.FFF" "$time"
  TZ=XYZ-2 run_prtupg_in "$world" C: A:
  if [ "$fetched" = yes ]; then
    check_eq "$zone, $time: fetched" 1 "$(count_text "unpacking files...")"
  else
    check_eq "$zone, $time: current" 0 "$(count_text "unpacking files...")"
  fi
  check_eq "$zone, $time: converted" 0 "$STATUS"
done

# Many fetches leave no handle open: with a catalogue stamp that the
# unpacked copy never matches, each of 60 drivers fetches EPSF.FFF again,
# under a limit of 24 open files.
make_diskette_world 76C2
install_support PRINTER.MFG "$source_dir/PRINTER.MFG" '1991-06-01 12:00:00'
rm "$drive/STANDARD.DRV"
for i in $(seq -f '%02g' 1 60); do cp "$source_dir/EPSONX.DRV" "$drive/D$i.DRV"; done
OUTPUT=$(cd "$world" && ulimit -n 24 && PATH="$real_path" timeout 60 "$PRTUPG" C: A: </dev/null)
check_eq "60 fetches: one per driver" 60 "$(count_text "unpacking files...")"
check_eq "60 fetches: every driver converted" "$(expected_log_end 0 0)" "$(log_without_memory "$drive")"
check "60 fetches: the last one too" cmp -s "$converted" "$drive/D60.DRV"

# A missing EPSF.FFF is fetched when the conversion needs it.
make_diskette_world
install_support PRINTER.MFG "$source_dir/PRINTER.MFG" '1991-06-01 12:00:00'
run_prtupg_in "$world" C: A:
converted_ok "missing EPSF.FFF"
fetched_once "missing EPSF.FFF"
check "missing EPSF.FFF: fetched" is_archive_copy EPSF.FFF

# The archive not in the drive and the fetch given up: a stale PRINTER.MFG
# is not used (-121) but stays on the disk; a missing font file ends the
# run with -111.
make_diskette_world
rm "$world/A/DISK1.ARC"
install_support PRINTER.MFG "$source_dir/PRINTER.MFG" '1991-06-01 12:00:02'
STDIN_TEXT=" x" run_prtupg_in "$world" C: A:
check "stale PRINTER.MFG refused: -121" has_line " (-121)"
check "stale PRINTER.MFG refused: the copy stays" cmp -s "$source_dir/PRINTER.MFG" "$drive/PRINTER.MFG"
make_diskette_world
rm "$world/A/DISK1.ARC"
install_support PRINTER.MFG "$source_dir/PRINTER.MFG" '1991-06-01 12:00:00'
STDIN_TEXT=" x" run_prtupg_in "$world" C: A:
check "missing EPSF.FFF refused: -111" has_line " (-111)"
check_eq "missing EPSF.FFF refused: log" "$(expected_log_end -111 1)" "$(log_without_memory "$drive")"

# The archive missing from A:: the insert prompt (its key not echoed), the
# retry prompt (its key echoed in capitals), R to look again, X to quit;
# then -121 for PRINTER.MFG. Each case: the keys and the prompt lines.
insert="Insert Diskette 2 in drive A: and press any key to continue"
retry="File not found, press R to retry, X to quit:"
while IFS='|' read -r what keys prompts; do
  make_diskette_world
  rm "$world/A/DISK1.ARC"
  STDIN_TEXT=$keys run_prtupg_in "$world" C: A:
  check_eq "$what: prompts and the end of the run" "$(printf '%b' "$prompts")
Unable to find printer manufacturers file (PRINTER.MFG)
Upgrade program terminated." \
    "$(sed -n "/^Insert Diskette/,/^Upgrade program terminated\.$/p" <<<"$OUTPUT")"
  check_eq "$what: log" "$(expected_log_end -121 1)" "$(log_without_memory "$drive")"
  check "$what: code shown" has_line " (-121)"
  check_eq "$what: exit status" 2 "$STATUS"
  check_eq "$what: nothing unpacked" "DRVERR.LST STANDARD.OLD" "$(files_in "$drive")"
done <<EOF
any key, R, any key, X| r x|$insert\n$retry R\n$insert\n$retry X
other keys at the retry prompt|  rx|$insert\n$retry\n$retry R\n$insert\n$retry X (end of input)
lower and upper case|aRbX|$insert\n$retry R\n$insert\n$retry X
end of input quits| |$insert\n$retry X (end of input)
EOF

# An archive name in the catalogue that is not a plain file name is an
# archive not in the drive, even when a file lies where it points.
for archive_name in '..\DISK1.ARC' '../DISK1.ARC' 'A:DISK1.ARC' '\DISK1.ARC'; do
  make_diskette_world
  printf '%s\r\n' '#' "$archive_name" 2 "PRINTER.MFG $stamp_1200" END >"$world/A/PRTUPG.001"
  cp "$archive_src/DISK1.ARC" "$world/"
  STDIN_TEXT=" x" run_prtupg_in "$world" C: A:
  check "archive $archive_name: asked for" has_line "$insert"
  check_eq "archive $archive_name: not unpacked" 0 "$(count_text "unpacking files...")"
  check "archive $archive_name: -121" has_line " (-121)"
done

# A pkxarc in the driver directory, in the working directory and in
# relative and empty PATH entries is never run; the one on PATH is.
make_diskette_world
for dir in "$drive" "$world"; do
  for name in pkxarc pkxarc.com pkxarc.exe PKXARC PKXARC.EXE; do
    printf '#!/bin/sh\ntouch "%s/marker"\nexit 0\n' "$WORK" >"$dir/$name"
    chmod +x "$dir/$name"
  done
done
run_with_path ".::C/QUILLDIR:QUILLDIR:$real_path" "$world" C: A:
check "no pkxarc of the driver or working directory run" test ! -e "$WORK/marker"
check "the pkxarc on PATH fetched PRINTER.MFG" is_archive_copy PRINTER.MFG
converted_ok "pkxarc on PATH"

# The pkxarc beside the program is run first, PATH or not: a package works
# as it is unpacked.
make_diskette_world
PRTUPG=$built run_with_path "/usr/bin:/bin" "$world" C: A:
check "the pkxarc beside the program fetched PRINTER.MFG" is_archive_copy PRINTER.MFG
converted_ok "pkxarc beside the program"
make_diskette_world
mkdir -p "$WORK/beside"
cp "$PRTUPG" "$WORK/beside/prtupg"
printf '#!/bin/sh\ntouch "%s/marker"\nexit 1\n' "$WORK" >"$WORK/beside/pkxarc"
chmod +x "$WORK/beside/pkxarc"
PRTUPG="$WORK/beside/prtupg" run_with_path "$real_path" "$world" C: A:
check "the pkxarc beside the program comes before the one on PATH" test -e "$WORK/marker"
rm -f "$WORK/marker"

# A read-only support file counts as missing: fetched before use. As root
# the missing write bit decides; as an unprivileged user a root-owned file.
make_diskette_world
printf 'S-MFG: :"Nobody"\r\nEND\r\n' >"$drive/PRINTER.MFG"
touch -d '1991-06-01 12:00:00' "$drive/PRINTER.MFG"
chmod a-w "$drive/PRINTER.MFG"
run_prtupg_in "$world" C: A:
converted_ok "read-only PRINTER.MFG"
fetched_once "read-only PRINTER.MFG"
check "read-only PRINTER.MFG replaced" is_archive_copy PRINTER.MFG

if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  make_diskette_world
  printf 'S-MFG: :"Nobody"\r\nEND\r\n' >"$drive/PRINTER.MFG"
  touch -d '1991-06-01 12:00:00' "$drive/PRINTER.MFG"
  chmod 644 "$drive/PRINTER.MFG"
  chmod a+rx "$WORK"
  chmod -R a+rwX "$world"
  chmod 644 "$drive/PRINTER.MFG"
  OUTPUT=$(cd "$world" && PATH="$real_path" timeout 60 \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$PRTUPG" C: A: </dev/null)
  STATUS=$?
  converted_ok "PRINTER.MFG not writable by the user"
  fetched_once "PRINTER.MFG not writable by the user"
  check "PRINTER.MFG not writable by the user: replaced" is_archive_copy PRINTER.MFG
else
  echo "skipped: the unprivileged read-only case needs root and setpriv"
fi

# The extractor's exit status: 7 is a full disk (the disk-space messages),
# any other failure is not. The stand-in records its arguments and working
# directory and writes to standard output, which must not reach the
# transcript.
fake_bin="$WORK/fake-bin"
mkdir -p "$fake_bin"
recommendation="Recommendation:  make more disk space available.  Then
rename the .OLD drivers with the extension .DRV, and run
the program PRTUPG to convert them to the current revision
level."
write_failure="A failure occurred writing to disk during driver upgrading,
probably because of insufficient disk space."
for exit_status in 7 1; do
  printf '#!/bin/sh\necho "EXTRACTOR SAYS"\nprintf "%%s|" "$PWD" "$@" >"%s/args"\nexit %s\n' \
    "$WORK" "$exit_status" >"$fake_bin/pkxarc"
  chmod +x "$fake_bin/pkxarc"
  make_diskette_world
  run_with_path "$fake_bin:/usr/bin:/bin" "$world" C: A:
  what="extractor exit $exit_status"
  check_eq "$what: arguments and working directory" \
    "$drive|-r|$world/A/DISK1.ARC|*.*|" "$(cat "$WORK/args" 2>/dev/null)"
  check "$what: its output silenced" bash -c '! grep -qF "EXTRACTOR SAYS" <<<"$1"' _ "$OUTPUT"
  check "$what: -121 for PRINTER.MFG" has_line " (-121)"
  check_eq "$what: exit status" 2 "$STATUS"
  if [ "$exit_status" = 7 ]; then
    check "$what: write-failure list" has_block "Upgrade process completed, evaluating results...
working...
$write_failure
One or more of your printer drivers were not successfully"
    check "$what: recommendation" has_block "updated? (Y/N) N (end of input)
$recommendation
Driver upgrade terminated before successful completion."
  else
    check "$what: no disk-space messages" \
      bash -c '! grep -qE "insufficient disk space|Recommendation" <<<"$1"' _ "$OUTPUT"
  fi
done

# No extractor on PATH at all: the fetch fails like a non-zero status, no
# disk-space messages.
make_diskette_world
run_with_path "$fake_bin/none" "$world" C: A:
check "no extractor: -121" has_line " (-121)"
check "no extractor: no disk-space messages" \
  bash -c '! grep -qE "insufficient disk space|Recommendation" <<<"$1"' _ "$OUTPUT"

finish
