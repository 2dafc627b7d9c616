#!/usr/bin/env bash
# pkxarc on a full disk: a small tmpfs takes the first member but not the
# second; pkxarc exits 7 and leaves the first member and no partial file.
# Needs root to mount the tmpfs; skipped (77) otherwise.
#
# Usage: pkxarc_disk_full.sh PKXARC PKXARC_TESTPACK
source "$(dirname "$0")/e2e_lib.sh"
take_programs "$@"

[ "$(id -u)" -eq 0 ] || skip "needs root to mount a tmpfs"
FULL=$WORK/full
mkdir -p "$FULL" "$WORK/src"
mount -t tmpfs -o size=16k tmpfs "$FULL" 2>/dev/null || skip "cannot mount a tmpfs here"
MOUNTED=$FULL

(cd "$WORK/src" && printf 'small\n' >A.TXT && "$TESTPACK" random 40000 4 ZBIG.BIN &&
  "$TESTPACK" pack 2 "$WORK/full.arc" A.TXT ZBIG.BIN)
run_pkxarc "$FULL" "$WORK/full.arc"
expect "disk full: exit $status, not 7" [ "$status" -eq 7 ]
expect "disk full: wrong files" [ "$(listing "$FULL")" = "A.TXT " ]
expect "disk full: first member differs" cmp -s "$WORK/src/A.TXT" "$FULL/A.TXT"
umount "$FULL" && MOUNTED=""

finish pkxarc_disk_full
