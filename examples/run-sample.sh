#!/usr/bin/env bash
# Builds the program and runs it on a fresh copy of the sample drives:
# C: (the hard disk, with C:\QUILLDIR) and A: (the distribution diskette).
# The originals under examples/ are never touched. Afterwards it shows what
# the run changed: the converted drivers, the .OLD files and the log.
#
# In a terminal the program draws its screen there and asks its question;
# the script then waits for Enter, so that the final screen stays in view.
# With standard input not a terminal the question is answered N.
#
# PRTUPG_BUILD_DIR: the build folder (default build/, built when the
# programs are missing, after installing the build packages when run as root
# or naming the apt-get line that does); PRTUPG_SAMPLE_DIR: the copy (default out/sample/).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${PRTUPG_BUILD_DIR:-$top/build}
work=${PRTUPG_SAMPLE_DIR:-$top/out/sample}

if [ ! -x "$build/prtupg" ] || [ ! -x "$build/pkxarc" ]; then
  "$top/tools/need-packages.sh" build
  echo "Building prtupg and pkxarc in $build ..." >&2
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target prtupg pkxarc >/dev/null
fi

rm -rf "$work"
mkdir -p "$work"
cp -R "$here/C" "$here/A" "$work/"
# The catalogue's stamps are those of 1 June 1991, 12:00; give the installed
# support files that time so that only the missing ones are fetched.
export TZ=UTC
touch -d '1991-06-01 12:00:00' "$work"/C/QUILLDIR/PRINTER.MFG "$work"/C/QUILLDIR/EPSFONT.FFF
cp -R "$work/C" "$work/C.before"

cd "$work"
status=0
PATH="$build:$PATH" "$build/prtupg" C: A: || status=$?
if [ -t 0 ] && [ -t 1 ]; then
  read -r -p $'\r'"prtupg exited with status $status. Press Enter to see what changed. " _ || true
else
  echo
  echo "prtupg exited with status $status"
fi

# The names of the files in folder $1 matching the pattern $2, on one line.
names() { (cd "$1" && shopt -s nullglob && for f in $2; do printf ' %s' "$f"; done); }
new_files() {
  local f
  for f in C/QUILLDIR/*; do
    f=${f##*/}
    case $f in *.DRV | *.OLD | DRVERR.LST) continue ;; esac
    [ -e "C.before/QUILLDIR/$f" ] || printf ' %s' "$f"
  done
}

echo
echo "== What changed in C:\\QUILLDIR ($work/C/QUILLDIR)"
echo "converted (NAME.DRV, the old contents replaced):$(names C/QUILLDIR '*.DRV')"
echo "not updated (the driver as it was, renamed NAME.OLD):$(names C/QUILLDIR '*.OLD')"
echo "fetched from the diskette A:\\DISK1.ARC:$(new_files)"
echo
echo "== The log C:\\QUILLDIR\\DRVERR.LST"
tr -d '\r' <C/QUILLDIR/DRVERR.LST
echo
echo "== One converted driver, before and after: PROPRINT.DRV"
diff -u --strip-trailing-cr C.before/QUILLDIR/PROPRINT.DRV C/QUILLDIR/PROPRINT.DRV || true
echo
echo "Every change: diff -ru --strip-trailing-cr $work/C.before $work/C"
exit "$status"
