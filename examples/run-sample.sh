#!/usr/bin/env bash
# Builds the program and runs it on a fresh copy of the sample drives:
# C: (the hard disk, with C:\QUILLDIR) and A: (the distribution diskette).
# The originals under examples/ are never touched. Afterwards it shows what
# the run changed: the converted drivers, the .OLD files and the log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${PRTUPG_BUILD_DIR:-$top/build}
work=${PRTUPG_SAMPLE_DIR:-$top/out/sample}

if [ ! -x "$build/prtupg" ] || [ ! -x "$build/pkxarc" ]; then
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
echo
echo "prtupg exited with status $status"
echo
echo "== C:\\QUILLDIR after the run"
ls -l C/QUILLDIR
echo
echo "== DRVERR.LST"
tr -d '\r' < C/QUILLDIR/DRVERR.LST
echo
echo "== What changed (diff of the driver directory before and after)"
diff -r --strip-trailing-cr C.before/QUILLDIR C/QUILLDIR || true
exit "$status"
