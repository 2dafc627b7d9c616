#!/usr/bin/env bash
# The Windows build under Wine: the unit tests of prtupg.exe (the Win32
# platform's among them) and of pkxarc.exe, then whole runs of prtupg.exe
# with pkxarc.exe over worlds of drives, each compared byte for byte with
# the run of the Linux build on a copy of the same world: every file the
# world holds afterwards (names and bytes, and the times of the files the
# run did not write itself), DRVERR.LST among them, the exit status, the
# transcript, and the reports on standard error up to the host paths they
# name (see same_reports); random worlds among them (PRTUPG_WINE_WORLDS,
# PRTUPG_WINE_ZONES below). Then, in a terminal (tmux), the final screen
# against the Linux build's, and Ctrl-C during a run and at a prompt.
# Also checked: the programs import only system DLLs, and the ZIP package.
#
#   tests/windows/wine_test.sh [WINDOWS_BUILD [LINUX_BUILD]]
#
# The builds default to build-windows/ and build/ of the source tree. Exits
# with 77 (skipped) when Wine or the Windows build is missing. Wine's prefix
# is $PRTUPG_WINEPREFIX (default WINDOWS_BUILD/wine-prefix); when it does
# not exist yet it is made first, outside the timed part.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
windows_build=$(realpath -m "${1:-$top/build-windows}")
linux_build=$(realpath -m "${2:-$top/build}")

skip() {
  echo "skipped: $*"
  exit 77
}
command -v wine >/dev/null || skip "wine is not installed"
for program in prtupg.exe pkxarc.exe prtupg_tests.exe pkxarc_tests.exe; do
  [ -f "$windows_build/$program" ] || skip "no Windows build ($windows_build/$program)"
done
for program in prtupg pkxarc; do
  if [ ! -x "$linux_build/$program" ]; then
    echo "FAIL: no Linux build to compare with ($linux_build/$program)" >&2
    exit 1
  fi
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC WINEDEBUG=-all
export WINEPREFIX=${PRTUPG_WINEPREFIX:-$windows_build/wine-prefix}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  started=$(date +%s)
  wineboot -i >/dev/null 2>&1
  wineserver -w
  echo "Wine prefix $WINEPREFIX made in $(($(date +%s) - started)) s (not timed)"
fi
# One server for every run of the tests, ended at the end.
wineserver -p
WORK=$(mktemp -d /tmp/prtupg-wine.XXXXXX)
trap 'tmux -L "prtupg-wine-$$" kill-server 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT
timed_start=$(date +%s%N)

passes=0
failures=0
pass() { passes=$((passes + 1)); }
fail() {
  failures=$((failures + 1))
  echo "FAIL: $*" >&2
}

# A host path as the Windows programs see it (Wine's drive Z: is the root).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# ---- The unit tests. Those of the console need one: they run again in a
# pseudo-terminal, which Wine turns into a console, their results in XML.
unit_tests() {  # unit_tests NAME EXE [FILTER]
  local name=$1 exe=$2 log="$WORK/$1.log"
  if (cd "$WORK" && wine "$exe" ${3:+--gtest_filter="$3"} >"$log" 2>&1 </dev/null); then
    pass
    echo "PASS $name: $(grep -E '^\[  PASSED  \]' "$log")"
  else
    fail "$name"
    grep -E '^\[  FAILED  \]|Failure' -A4 "$log" | head -40 >&2
  fi
}
unit_tests prtupg_tests "$windows_build/prtupg_tests.exe"
unit_tests pkxarc_tests "$windows_build/pkxarc_tests.exe"
if command -v script >/dev/null; then
  xml="$WORK/console.xml"
  (cd "$WORK" && script -qec "wine '$windows_build/prtupg_tests.exe' \
      --gtest_filter='Win32Console*:Win32Keyboard*' --gtest_output=xml:'$(windows_path "$xml")'" \
    /dev/null >"$WORK/console.log" 2>&1 </dev/null)
  if grep -q '<testsuites tests="[1-9][0-9]*" failures="0"' "$xml" 2>/dev/null &&
    ! grep -q '<skipped' "$xml"; then
    pass
    echo "PASS console tests in a console: $(grep -o '<testsuites tests="[0-9]*"' "$xml" | grep -o '[0-9]*') tests"
  else
    fail "console tests in a console"
    grep -o 'message="[^"]*"' "$xml" 2>/dev/null | head -20 >&2
  fi
else
  echo "skipped: the console tests in a console need script (util-linux)"
fi

# ---- The programs need no DLLs but the system's, and the package holds
# them with their manuals as text.
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [ -n "$objdump" ]; then
  for program in prtupg.exe pkxarc.exe; do
    dlls=$("$objdump" -p "$windows_build/$program" | sed -n 's/^.*DLL Name: //p' | tr 'A-Z' 'a-z' |
      sort | tr '\n' ' ')
    if grep -qvE '^((kernel32|msvcrt|shell32|advapi32|user32)\.dll )*$' <<<"$dlls"; then
      fail "$program needs DLLs beside it: $dlls"
    else
      pass
      echo "PASS $program imports only system DLLs: $dlls"
    fi
  done
fi
if command -v cpack >/dev/null; then
  (cd "$WORK" && cpack -G ZIP --config "$windows_build/CPackConfig.cmake" -B "$WORK/package" \
    >"$WORK/package.log" 2>&1)
  contents=$(python3 -c 'import sys, zipfile
for z in sys.argv[1:]:
    print(" ".join(sorted(n.split("/", 1)[1] for n in zipfile.ZipFile(z).namelist())))' \
    "$WORK"/package/*.zip 2>/dev/null)
  if [ "$contents" = "README.txt pkxarc.exe pkxarc.txt prtupg.exe prtupg.txt" ]; then
    pass
    echo "PASS the ZIP package holds $contents"
  else
    fail "the ZIP package holds [$contents]"
  fi
  # Unpacked into an empty folder, for a run as a user starts it.
  python3 -c 'import sys, zipfile
zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$WORK"/package/*.zip "$WORK/unpacked" 2>/dev/null
fi
unpacked=$(find "$WORK/unpacked" -name prtupg.exe 2>/dev/null | head -1)
# Its texts speak Windows: the manual of cmd's set, %USERPROFILE% and the
# real drive, not of export, $HOME or man; the README of how to start the
# program and where pkxarc.exe stands.
if [ -n "$unpacked" ]; then
  manual="$(dirname "$unpacked")/prtupg.txt"
  readme="$(dirname "$unpacked")/README.txt"
  missing=""
  for words in 'set DOSDRIVE_C=%USERPROFILE%\dos\c' 'the real drive X:' 'pkxarc.txt' \
    'STATUS_CONTROL_C_EXIT'; do
    grep -qF "$words" "$manual" || missing+=" [$words]"
  done
  for words in 'export DOSDRIVE' '$HOME' 'man prtupg' 'Ctrl-Z' 'pkxarc(1)' '$TMPDIR'; do
    grep -qF "$words" "$manual" && missing+=" not [$words]"
  done
  for words in 'prtupg.exe C: A:' 'Keep pkxarc.exe beside prtupg.exe' 'prtupg --restore C:'; do
    grep -qF "$words" "$readme" || missing+=" README [$words]"
  done
  if [ -z "$missing" ] && grep -q $'\r$' "$readme"; then
    pass
    echo "PASS the package's manual and README.txt in Windows words"
  else
    fail "the package's texts:$missing"
  fi
fi

# ---- Whole runs, Linux and Windows, on two copies of each world.

# The listing of a world: "path size" for every file, and the
# modification time for those older than the run (not written by it).
listing() {  # listing DIR RUN_START
  (cd "$1" && find . -type f -printf '%P %s %T@\n' | LC_ALL=C sort |
    awk -v start="$2" '{ if ($3 >= start) $3 = "written"; print }')
}

# The time as the file system stamps a file now: its clock may lag the
# system's by a tick, so a file a fast run writes can have an older time
# than `date` gave before the run.
file_system_now() {
  touch "$WORK/now"
  stat -c '%.9Y' "$WORK/now"
}

# True when the reports on standard error are the same lines up to where
# each names a host path in its world: the paths, the system's words for
# an error and the shell syntax that follow are each system's own.
same_reports() {  # same_reports LINUX_ERR LINUX_WORLD WINDOWS_ERR WINDOWS_WORLD
  python3 - "$1" "$2" "$3" "$(windows_path "$4")" <<'PY'
import sys
def heads(path, world):
    lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    cut = []
    for line in lines:
        at = [i for i in (line.find(world), line.find("'" + world)) if i >= 0]
        cut.append(line[:min(at)] if at else line)
    return cut
sys.exit(0 if heads(sys.argv[1], sys.argv[2]) == heads(sys.argv[3], sys.argv[4]) else 1)
PY
}

# compare_runs NAME KEYS ARGS...: runs both builds on copies of $WORK/NAME
# (made by the caller) with the keys on standard input and compares. The
# Windows program is $WINDOWS_PRTUPG (default the build's), its WINEPATH
# $WINDOWS_SEARCH (default the build's folder).
compare_runs() {
  local name=$1 keys=$2
  shift 2
  local world="$WORK/$name" linux="$WORK/$name.linux" windows="$WORK/$name.windows"
  rm -rf "$linux" "$windows"
  cp -a "$world" "$linux"
  cp -a "$world" "$windows"
  local linux_start windows_start linux_status windows_status
  linux_start=$(file_system_now)
  (cd "$linux" && printf '%s' "$keys" |
    PATH="$linux_build:/usr/bin:/bin" timeout 300 "$linux_build/prtupg" "$@" \
      >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.err")
  linux_status=$?
  windows_start=$(file_system_now)
  (cd "$windows" && printf '%s' "$keys" |
    WINEPATH="${WINDOWS_SEARCH-$(windows_path "$windows_build")}" timeout 600 \
      wine "${WINDOWS_PRTUPG:-$windows_build/prtupg.exe}" "$@" \
      >"$WORK/$name.windows.out" 2>"$WORK/$name.windows.err")
  windows_status=$?
  if [ -n "${HOST_WORDS:-}" ]; then
    # The usage's lines on the drives and the manual are each system's own.
    local file
    for file in "$WORK/$name".{linux,windows}.{out,err}; do
      grep -vE '^(Drive X is |else the folder X|More in )' "$file" >"$file.common"
      mv "$file.common" "$file"
    done
  fi
  local same=true
  if [ "$linux_status" != "$windows_status" ]; then
    fail "$name: exit status $windows_status on Windows, $linux_status on Linux"
    same=false
  fi
  if ! cmp -s "$WORK/$name.linux.out" "$WORK/$name.windows.out"; then
    fail "$name: the transcript differs"
    diff "$WORK/$name.linux.out" "$WORK/$name.windows.out" | head -20 >&2
    same=false
  fi
  if ! same_reports "$WORK/$name.linux.err" "$linux" "$WORK/$name.windows.err" "$windows"; then
    fail "$name: the reports on standard error differ"
    diff "$WORK/$name.linux.err" "$WORK/$name.windows.err" | head -20 >&2
    same=false
  fi
  if ! diff <(listing "$linux" "$linux_start") <(listing "$windows" "$windows_start") >"$WORK/$name.diff"; then
    fail "$name: the files differ in names, sizes or times"
    head -20 "$WORK/$name.diff" >&2
    same=false
  elif ! diff -r "$linux" "$windows" >"$WORK/$name.diff"; then
    fail "$name: the files differ in contents"
    head -20 "$WORK/$name.diff" >&2
    same=false
  fi
  if $same; then
    pass
    echo "PASS $name: status $linux_status, $(wc -l <"$WORK/$name.linux.out") transcript lines," \
      "$(find "$linux" -type f | wc -l) files identical"
  fi
}

# The sample drives, as examples/run-sample.sh lays them out.
sample_world() {  # sample_world DIR
  rm -rf "$1"
  mkdir -p "$1"
  cp -R "$top/examples/C" "$top/examples/A" "$1/"
  touch -d '1991-06-01 12:00:00' "$1"/C/QUILLDIR/PRINTER.MFG "$1"/C/QUILLDIR/EPSFONT.FFF
}

# Seconds since a `date +%s%N`, to a tenth.
seconds_since() {
  local tenths=$((($(date +%s%N) - $1) / 100000000))
  printf '%d.%d' $((tenths / 10)) $((tenths % 10))
}
compare_runs_timed() {
  local started
  started=$(date +%s%N)
  compare_runs "$@"
  echo "  ($1: $(seconds_since "$started") s for both runs)"
}

# Without arguments: the usage, status 255; --help gives it on standard
# output as text, in Windows words where it speaks of the drives and the
# manual.
mkdir -p "$WORK/usage" "$WORK/help"
HOST_WORDS=1 compare_runs_timed usage ""
(cd "$WORK/help" && wine "$windows_build/prtupg.exe" --help >"$WORK/help.words" 2>/dev/null)
HOST_WORDS=1 compare_runs_timed help "" --help
if grep -qF 'set DOSDRIVE_C=%USERPROFILE%\dos\c' "$WORK/help.words" &&
  grep -qF 'else the real drive X:' "$WORK/help.words" &&
  grep -qxF 'More in prtupg.txt beside prtupg.exe.' "$WORK/help.words" &&
  ! grep -qE 'man prtupg|export|\$HOME' "$WORK/help.words"; then
  pass
  echo "PASS help: the drives and the manual in Windows words"
else
  fail "help: not in Windows words"
  cat "$WORK/help.words" >&2
fi

# The sample: one driver's printer is unknown; the question is answered N
# by the end of the input, then Y with the list paged.
sample_world "$WORK/sample"
compare_runs_timed sample "" C: A:
sample_world "$WORK/sample-list"
compare_runs_timed sample-list "y " C: A:

# The diskette out of its drive: the insert prompt, a retry, then quit.
sample_world "$WORK/no-diskette"
mv "$WORK/no-diskette/A/DISK1.ARC" "$WORK/no-diskette/DISK1.ARC"
rm "$WORK/no-diskette/C/QUILLDIR/EPSFONT.FFF"
compare_runs_timed no-diskette " r x" C: A:

# No catalogue: DRVERR.LST lands in the start directory.
sample_world "$WORK/no-catalogue"
rm "$WORK/no-catalogue/A/PRTUPG.001"
compare_runs_timed no-catalogue "" C: A:

# The programs as the ZIP package unpacks them, with nothing on PATH: the
# fetch finds pkxarc.exe beside prtupg.exe.
if [ -n "$unpacked" ]; then
  sample_world "$WORK/zip"
  chmod +x "$(dirname "$unpacked")"/*.exe
  WINDOWS_PRTUPG=$unpacked WINDOWS_SEARCH="" compare_runs_timed zip "" C: A:
  grep -qF "fetched from the diskettes: HPSOFT.LST" "$WORK/zip.windows.err" ||
    fail "zip: the run did not fetch HPSOFT.LST"
else
  fail "no unpacked ZIP package to run"
fi

# A preview of a run that fetches unpacks the archive in a private folder
# of the user's temporary folder, gives the run's exit status, changes
# nothing in the world and leaves no folder behind.
sample_world "$WORK/preview"
before=$(listing "$WORK/preview" 99999999999)
(cd "$WORK/preview" && WINEPATH="$(windows_path "$windows_build")" timeout 300 \
  wine "$windows_build/prtupg.exe" --preview --json C: A: >"$WORK/preview.json" 2>/dev/null)
preview_status=$?
after=$(listing "$WORK/preview" 99999999999)
(cd "$WORK/preview" && WINEPATH="$(windows_path "$windows_build")" timeout 300 \
  wine "$windows_build/prtupg.exe" C: A: </dev/null >/dev/null 2>&1)
run_status=$?
left=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -name 'prtupg-view.*' 2>/dev/null | wc -l)
foreseen=$(python3 -c 'import json, sys
preview = json.load(open(sys.argv[1]))
outcomes = sorted(set(f["outcome"] for f in preview["fetches"]))
print(preview["exit_status"], " ".join(outcomes),
      any("private folder" in note for note in preview["notes"]))' "$WORK/preview.json" 2>&1)
if [ "$foreseen" = "$run_status unpacked False" ] && [ "$preview_status" = "$run_status" ] &&
  [ "$before" = "$after" ] && [ "$left" -eq 0 ]; then
  pass
  echo "PASS preview: a fetch unpacked in a private folder, exit status $preview_status as the run's"
else
  fail "preview: [$foreseen], status $preview_status, the run's $run_status, $left private folders left"
  diff <(echo "$before") <(echo "$after") | head -5 >&2
fi

# File stamps follow the Windows time zone, which Wine takes from the
# host's TZ, never the C runtime's reading of a TZ variable: exported as
# Europe/Berlin, which the runtime cannot parse, to both runs...
TZ=Europe/Berlin sample_world "$WORK/tz-berlin"
TZ=Europe/Berlin compare_runs_timed tz-berlin "" C: A:
# ...and in New York files dated in 1998, when daylight time ran from April
# to October (today from March to November), compare as the stamps of that
# year: PRINTER.MFG and EPSFONT.FFF installed and current, HPSOFT.LST and
# HPSOFTAC.FFF unpacked with the others from the archive.
sample_world "$WORK/tz-new-york"
TZ=America/New_York python3 "$here/stamp_world.py" "$WORK/tz-new-york" "$top/examples/diskette" \
  "PRINTER.MFG=1998-03-20 12:00:00" "EPSFONT.FFF=1998-10-30 12:00:00" \
  "HPSOFT.LST=1998-03-25 12:00:00" "HPSOFTAC.FFF=1998-10-28 12:00:00"
TZ=America/New_York compare_runs_timed tz-new-york "" C: A:

# A stale support file in lower case, replaced by the fetch, takes its name
# in capitals, whatever the file system kept.
sample_world "$WORK/lower-case"
mv "$WORK/lower-case/C/QUILLDIR/EPSFONT.FFF" "$WORK/lower-case/C/QUILLDIR/epsfont.fff"
touch -d '2001-01-01 12:00:00' "$WORK/lower-case/C/QUILLDIR/epsfont.fff"
compare_runs_timed lower-case "" C: A:
[ -f "$WORK/lower-case.windows/C/QUILLDIR/EPSFONT.FFF" ] ||
  fail "lower-case: the replaced epsfont.fff is not named EPSFONT.FFF"

# A generated world of 300 drivers that fetches two support files from the
# ARC archive on A:.
python3 "$top/tests/e2e/lib/driver_world.py" "$WORK/generated" --drivers 300 --fetch >/dev/null
compare_runs_timed generated "n" C: A:

# Random worlds (random_world.py): support files dated in every season of
# many years, installed at the catalogue's time or off by an hour, a second
# or days, missing, in lower case, the diskette sometimes out of its drive.
# In turn with no TZ variable (the machine's own zone) and with TZ exported
# as each zone of PRTUPG_WINE_ZONES ("unset" for none; default unset,
# Europe/Berlin and America/New_York); PRTUPG_WINE_WORLDS sets how many
# worlds (default 30). In a zone with daylight time the dates begin in
# 1996: for earlier years Windows holds no daylight rules of their own
# where they differ from today's (Central Europe's summer time ended in
# September until 1995, New York's began late in April until 1986), and
# reads those dates with the rules of the first year it holds.
worlds=${PRTUPG_WINE_WORLDS:-30}
read -ra zones <<<"${PRTUPG_WINE_ZONES:-unset Europe/Berlin America/New_York}"
agreed=0
for seed in $(seq 1 "$worlds"); do
  zone=${zones[seed % ${#zones[@]}]}
  if [ "$zone" = unset ]; then unset TZ; else export TZ=$zone; fi
  since=1985
  [ "$(date -d 2001-01-15 +%z)" = "$(date -d 2001-07-15 +%z)" ] || since=1996
  rm -rf "$WORK/random"
  keys=$(python3 "$here/random_world.py" "$WORK/random" "$seed" "$since")
  before=$failures
  compare_runs random "$keys" C: A:
  if [ "$failures" = "$before" ]; then
    agreed=$((agreed + 1))
  else
    echo "  (the random world of seed $seed, TZ $zone)" >&2
  fi
done
export TZ=UTC
echo "random worlds: $agreed of $worlds the same on Windows and Linux"

# An archive made by the ARC archiver itself (its packing methods), with the
# manufacturers file and a font file missing from C:.
if command -v arc >/dev/null; then
  fixtures="$top/tests/fixtures/conversion/C/QUILLDIR"
  world="$WORK/arc-archive"
  mkdir -p "$world/C/QUILLDIR" "$world/A" "$WORK/arc-source"
  cp "$fixtures/PRINTER.MFG" "$fixtures/EPSF.FFF" "$WORK/arc-source/"
  touch -d '1991-06-01 12:00:00' "$WORK/arc-source"/*
  (cd "$WORK/arc-source" && arc a DISK1.ARC PRINTER.MFG EPSF.FFF >/dev/null)
  cp "$WORK/arc-source/DISK1.ARC" "$world/A/"
  cp "$fixtures/EPSONX.DRV" "$world/C/QUILLDIR/STANDARD.DRV"
  printf '%s\r\n' '#' DISK1.ARC 2 "PRINTER.MFG 76C1" "EPSF.FFF 76C1" END >"$world/A/PRTUPG.001"
  compare_runs_timed arc-archive "" C: A:
else
  echo "skipped: the world of an arc-made archive needs Debian's arc"
fi

# The diskettes as disk images (mkfs.fat, mcopy): two images and a folder
# of another name for C: mounted by a DOSBox configuration whose paths are
# relative (so the same file serves both systems), the archive on the
# second image with no prompt; then one image named by DOSDRIVE_A that
# lacks the archive (the insert prompt, a retry, quit), and an image cut
# short. The images are never written (the file listing compares them).
if command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null; then
  export MTOOLS_SKIP_CHECK=1
  world="$WORK/images"
  sample_world "$world"
  rm "$world/C/QUILLDIR/EPSFONT.FFF"
  mv "$world/C" "$world/hard-disk"
  mkdir "$world/disks"
  mkfs.fat -C "$world/disks/DISK1.IMG" 720 >/dev/null
  mkfs.fat -C "$world/disks/DISK2.IMG" 1440 >/dev/null
  mcopy -m -i "$world/disks/DISK1.IMG" "$world/A/PRTUPG.001" ::
  mcopy -m -i "$world/disks/DISK2.IMG" "$world/A/DISK1.ARC" ::
  rm -r "$world/A"
  printf '%s\r\n' '[autoexec]' 'mount c "hard-disk"' \
    'imgmount a disks/DISK1.IMG disks/DISK2.IMG -t floppy' 'quill' >"$world/dosbox.conf"
  compare_runs_timed images "" --dosbox dosbox.conf C: A:
  world="$WORK/image-no-archive"
  sample_world "$world"
  rm "$world/C/QUILLDIR/EPSFONT.FFF"
  mkfs.fat -C "$world/ONLY.IMG" 1440 >/dev/null
  mcopy -m -i "$world/ONLY.IMG" "$world/A/PRTUPG.001" ::
  rm -r "$world/A"
  DOSDRIVE_A=ONLY.IMG compare_runs_timed image-no-archive " r x" C: A:
  world="$WORK/image-cut-short"
  sample_world "$world"
  mkfs.fat -C "$world/CUT.IMG" 1440 >/dev/null
  mcopy -m -i "$world/CUT.IMG" "$world/A"/* ::
  rm -r "$world/A"
  truncate -s 300000 "$world/CUT.IMG"
  DOSDRIVE_A=CUT.IMG compare_runs_timed image-cut-short "" C: A:
else
  echo "skipped: the worlds of disk images need dosfstools and mtools"
fi

# ---- The screen in a terminal: the sample run in an 80 x 25 tmux window,
# the question answered N, the final screen of prtupg.exe (drawn through
# Wine's console) compared with that of the Linux build.
tmux_socket="prtupg-wine-$$"
# in_terminal NAME WORLD COMMAND TEXT KEY: runs the command in the world in
# an 80 x 25 window (session NAME), types the key once the screen shows the
# text and waits for the end; the shell keeps on after a program that
# Ctrl-C ended, to write its status to $WORK/NAME.status.
in_terminal() {
  local name=$1 i
  rm -f "$WORK/$name.status"
  tmux -L "$tmux_socket" new-session -d -s "$name" -x 80 -y 25 \
    "cd '$2' && trap : INT; $3; echo \$? >'$WORK/$name.status'; sleep 60"
  for i in $(seq 1 300); do
    tmux -L "$tmux_socket" capture-pane -p -t "$name" | grep -qF "$4" && break
    sleep 0.1
  done
  tmux -L "$tmux_socket" send-keys -t "$name" "$5"
  for i in $(seq 1 300); do
    [ -s "$WORK/$name.status" ] && break
    sleep 0.1
  done
}
screen_of() {  # screen_of NAME COMMAND: the final screen of the command in the world
  local name=$1 world="$WORK/screen-$1"
  sample_world "$world"
  in_terminal "$name" "$world" "$2" "(Y/N)" n
  # The screen, and the status apart: the shell's "echo" prints nothing.
  tmux -L "$tmux_socket" capture-pane -p -t "$name" | head -18
  echo "status $(cat "$WORK/$name.status" 2>/dev/null)"
  tmux -L "$tmux_socket" kill-session -t "$name"
}
if command -v tmux >/dev/null; then
  linux_screen=$(screen_of linux "PATH='$linux_build:/usr/bin:/bin' '$linux_build/prtupg' C: A:")
  # Once in a while the Windows screen under Wine has shown the typed key
  # twice ("(Y/N) nn"), which no run outside tmux and Wine's console has
  # shown: a screen that differs is taken again, up to three times in all,
  # and each difference is printed.
  for attempt in 1 2 3; do
    windows_screen=$(screen_of windows \
      "WINEPATH='$(windows_path "$windows_build")' wine '$windows_build/prtupg.exe' C: A:")
    [ "$linux_screen" = "$windows_screen" ] && break
    echo "note: the Windows screen differed on attempt $attempt:" >&2
    diff <(echo "$linux_screen") <(echo "$windows_screen") >&2
  done
  if [ "$linux_screen" = "$windows_screen" ] && grep -qF "Driver upgrade completed." <<<"$linux_screen"; then
    pass
    echo "PASS the screen in a terminal: the final screens are the same"
  else
    fail "the screen in a terminal differs"
    diff <(echo "$linux_screen") <(echo "$windows_screen") >&2
  fi

  # Ctrl-C in the middle of a long run and at the diskette prompt: the
  # console's control handler ends the run with STATUS_CONTROL_C_EXIT
  # (0xC000013A, 58 as a POSIX status) and leaves no temporary file; what
  # the run leaves and how to go on starts on the row below the frame or
  # the prompt, as the Linux build's (ended with 130) does, and the cursor
  # stands at the start of the row below it (where each system's paths
  # wrap its lines).
  interrupted() {  # interrupted NAME WAIT_TEXT COMMAND: "status note-row fresh-line" after Ctrl-C
    local screen lowest
    in_terminal "$1" "$WORK/interrupted-$1" "$3" "$2" C-c
    screen=$(tmux -L "$tmux_socket" capture-pane -p -t "$1")
    lowest=$(awk 'NF { row = NR } END { print row - 1 }' <<<"$screen")
    echo "$(cat "$WORK/$1.status" 2>/dev/null)" \
      "$(grep -n -m1 '^prtupg: interrupted while' <<<"$screen" | cut -d: -f1)" \
      "$([ "$(tmux -L "$tmux_socket" display-message -p -t "$1" '#{cursor_x} #{cursor_y}')" = \
        "0 $((lowest + 1))" ] && echo below || echo elsewhere)"
    tmux -L "$tmux_socket" kill-session -t "$1"
  }
  long_world() { python3 "$top/tests/e2e/lib/driver_world.py" "$1" --drivers 3000 >/dev/null; }
  prompt_world() {
    sample_world "$1"
    mv "$1/A/DISK1.ARC" "$1/DISK1.ARC"
    rm "$1/C/QUILLDIR/EPSFONT.FFF"
  }
  # case | the world's maker | the text to wait for
  for case in "long run|long_world|Updating driver: DRV0" \
    "diskette prompt|prompt_world|Insert Diskette 1 in drive A:"; do
    IFS='|' read -r label maker wait_text <<<"$case"
    "$maker" "$WORK/interrupted-linux"
    "$maker" "$WORK/interrupted-windows"
    linux_end=$(interrupted linux "$wait_text" \
      "PATH='$linux_build:/usr/bin:/bin' '$linux_build/prtupg' C: A:")
    windows_end=$(interrupted windows "$wait_text" \
      "WINEPATH='$(windows_path "$windows_build")' wine '$windows_build/prtupg.exe' C: A:")
    left=$(find "$WORK/interrupted-windows" -name '.prtupg-*' | wc -l)
    if [ "$windows_end" = "58 ${linux_end#130 }" ] && [ "${linux_end%% *}" = 130 ] &&
      [ "${linux_end##* }" = below ] && [ "$(wc -w <<<"$linux_end")" = 3 ] &&
      [ "$left" -eq 0 ]; then
      pass
      echo "PASS Ctrl-C at the $label ends the run with STATUS_CONTROL_C_EXIT, the note and" \
        "the cursor below the screen as on Linux, no temporary file left"
    else
      fail "Ctrl-C at the $label: status, note row and cursor [$windows_end], on Linux [$linux_end]," \
        "$left temporary files left"
    fi
  done
  tmux -L "$tmux_socket" kill-server 2>/dev/null
else
  echo "skipped: the screen in a terminal and Ctrl-C need tmux"
fi

echo "Wine tests took $(seconds_since "$timed_start") s"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
