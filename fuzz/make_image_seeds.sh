#!/usr/bin/env bash
# Makes the seeds of the disk image reader's fuzz target with dosfstools
# and mtools: diskette images of the sample's files, with a subdirectory,
# long, lower-case and deleted names and a label, a fragmented file, and a
# FAT16 superfloppy; each with its trailing zero bytes cut off, as the
# target takes its input.
#   fuzz/make_image_seeds.sh [CORPUS_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/fuzz/corpus/fat_image}
work=$(mktemp -d /tmp/prtupg-seeds.XXXXXX)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1 TZ=UTC
mkdir -p "$out"

# The image without its trailing zeros, into the corpus.
keep() {  # keep IMAGE NAME
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read().rstrip(b"\0"); open(sys.argv[2], "wb").write(d)' \
    "$1" "$out/$2"
}

image="$work/sample.img"
mkfs.fat -i 12345678 -C "$image" 160 >/dev/null
mcopy -m -i "$image" "$top"/examples/A/* "$top"/examples/diskette/HPSOFT.LST ::
keep "$image" sample-160k

image="$work/names.img"
mkfs.fat -i 12345678 -n DISK2 -C "$image" 360 >/dev/null
printf 'lower\r\n' >"$work/lower.txt"
mcopy -i "$image" "$work/lower.txt" ::lower.txt
mcopy -i "$image" "$work/lower.txt" "::A long file name.text"
mcopy -i "$image" "$top"/examples/diskette/PRINTER.MFG ::GONE.MFG
mdel -i "$image" ::GONE.MFG
mmd -i "$image" ::SUB
mmd -i "$image" ::SUB/DEEPER
mcopy -i "$image" "$top"/examples/diskette/HPSOFT.LST ::SUB/DEEPER/
mcopy -i "$image" "$top"/examples/diskette/PRINTER.MFG ::SUB/
keep "$image" names-360k

# A file whose clusters lie in two runs: a hole left by a removed file.
image="$work/fragmented.img"
mkfs.fat -i 12345678 -C "$image" 720 >/dev/null
mcopy -i "$image" "$top"/examples/A/PRTUPG.001 ::SMALL
mcopy -i "$image" "$top"/examples/A/PRTUPG.001 ::
mdel -i "$image" ::SMALL
cat "$top"/examples/A/* "$top"/examples/diskette/* "$top"/examples/diskette/* >"$work/large"
mcopy -i "$image" "$work/large" ::LARGE.BIN
keep "$image" fragmented-720k

image="$work/fat16.img"
mkfs.fat -i 12345678 -F 16 -s 1 -C "$image" 2400 >/dev/null
mcopy -m -i "$image" "$top"/examples/A/* ::
keep "$image" superfloppy-fat16
