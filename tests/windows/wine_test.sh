#!/usr/bin/env bash
# The Windows build under Wine: the unit tests of prtupg.exe (the Win32
# platform's among them) and of pkxarc.exe, then whole runs of prtupg.exe
# with pkxarc.exe over worlds of drives, each compared byte for byte with
# the run of the Linux build on a copy of the same world: every file the
# world holds afterwards (names and bytes, and the times of the files the
# run did not write itself), DRVERR.LST among them, the exit status, the
# transcript, and the reports on standard error up to the host paths they
# name (see same_reports). Then, in a terminal (tmux),
# the final screen against the Linux build's, and Ctrl-C during a run.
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
  if [ "$contents" = "pkxarc.exe pkxarc.txt prtupg.exe prtupg.txt" ]; then
    pass
    echo "PASS the ZIP package holds $contents"
  else
    fail "the ZIP package holds [$contents]"
  fi
fi

# ---- Whole runs, Linux and Windows, on two copies of each world.

# The listing of a world: "path size" for every file, and the
# modification time for those older than the run (not written by it).
listing() {  # listing DIR RUN_START
  (cd "$1" && find . -type f -printf '%P %s %T@\n' | LC_ALL=C sort |
    awk -v start="$2" '{ if ($3 >= start) $3 = "written"; print }')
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
# (made by the caller) with the keys on standard input and compares.
compare_runs() {
  local name=$1 keys=$2
  shift 2
  local world="$WORK/$name" linux="$WORK/$name.linux" windows="$WORK/$name.windows"
  rm -rf "$linux" "$windows"
  cp -a "$world" "$linux"
  cp -a "$world" "$windows"
  local linux_start windows_start linux_status windows_status
  linux_start=$(date +%s.%N)
  (cd "$linux" && printf '%s' "$keys" |
    PATH="$linux_build:/usr/bin:/bin" timeout 300 "$linux_build/prtupg" "$@" \
      >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.err")
  linux_status=$?
  windows_start=$(date +%s.%N)
  (cd "$windows" && printf '%s' "$keys" |
    WINEPATH="$(windows_path "$windows_build")" timeout 600 wine "$windows_build/prtupg.exe" "$@" \
      >"$WORK/$name.windows.out" 2>"$WORK/$name.windows.err")
  windows_status=$?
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
# output as text.
mkdir -p "$WORK/usage" "$WORK/help"
compare_runs_timed usage ""
compare_runs_timed help "" --help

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

# A generated world of 300 drivers that fetches two support files from the
# ARC archive on A:.
python3 "$top/tests/e2e/lib/driver_world.py" "$WORK/generated" --drivers 300 --fetch >/dev/null
compare_runs_timed generated "n" C: A:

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
screen_of() {  # screen_of NAME COMMAND: the final screen of the command in the world
  local name=$1 command=$2 world="$WORK/screen-$1" i
  sample_world "$world"
  rm -f "$WORK/$name.status"
  tmux -L "$tmux_socket" new-session -d -s "$name" -x 80 -y 25 \
    "cd '$world' && $command; echo \$? >'$WORK/$name.status'; sleep 60"
  for i in $(seq 1 300); do
    tmux -L "$tmux_socket" capture-pane -p -t "$name" | grep -qF "(Y/N)" && break
    sleep 0.1
  done
  tmux -L "$tmux_socket" send-keys -t "$name" n
  for i in $(seq 1 300); do
    [ -s "$WORK/$name.status" ] && break
    sleep 0.1
  done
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
  tmux -L "$tmux_socket" kill-server 2>/dev/null
  if [ "$linux_screen" = "$windows_screen" ] && grep -qF "Driver upgrade completed." <<<"$linux_screen"; then
    pass
    echo "PASS the screen in a terminal: the final screens are the same"
  else
    fail "the screen in a terminal differs"
    diff <(echo "$linux_screen") <(echo "$windows_screen") >&2
  fi

  # Ctrl-C in the middle of a long run: the console's control handler ends
  # it with STATUS_CONTROL_C_EXIT (0xC000013A, 58 as a POSIX status) and
  # leaves no temporary file.
  world="$WORK/interrupted"
  python3 "$top/tests/e2e/lib/driver_world.py" "$world" --drivers 3000 >/dev/null
  tmux -L "$tmux_socket" new-session -d -s interrupted -x 80 -y 25 \
    "cd '$world' && WINEPATH='$(windows_path "$windows_build")' wine '$windows_build/prtupg.exe' C: A:;
     echo \$? >'$WORK/interrupted.status'; sleep 60"
  for i in $(seq 1 300); do
    tmux -L "$tmux_socket" capture-pane -p -t interrupted | grep -qF "Updating driver: DRV0" && break
    sleep 0.1
  done
  tmux -L "$tmux_socket" send-keys -t interrupted C-c
  for i in $(seq 1 300); do
    [ -s "$WORK/interrupted.status" ] && break
    sleep 0.1
  done
  tmux -L "$tmux_socket" kill-server 2>/dev/null
  status=$(cat "$WORK/interrupted.status" 2>/dev/null)
  left=$(find "$world" -name '.prtupg-*' | wc -l)
  if [ "$status" = 58 ] && [ "$left" -eq 0 ]; then
    pass
    echo "PASS Ctrl-C ends the run with STATUS_CONTROL_C_EXIT, no temporary file left"
  else
    fail "Ctrl-C: status [$status], $left temporary files left"
  fi
else
  echo "skipped: the screen in a terminal and Ctrl-C need tmux"
fi

echo "Wine tests took $(seconds_since "$timed_start") s"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
