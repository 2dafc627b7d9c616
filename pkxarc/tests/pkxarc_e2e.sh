#!/usr/bin/env bash
# End-to-end test of pkxarc: archives made by the archiver (arc) in every
# method it writes, and by pkxarc_testpack in the older ones, are unpacked by
# pkxarc and compared byte for byte with the originals and with what the other
# extractors (nomarch, arc itself) make of them; then names holding paths,
# damaged archives, replacing files of another case and a full disk.
#
# Usage: pkxarc_e2e.sh PKXARC PKXARC_TESTPACK
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 PKXARC PKXARC_TESTPACK"
  exit 2
fi
PKXARC=$(realpath "$1")
TESTPACK=$(realpath "$2")
for tool in arc nomarch; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 0
  fi
done

# Archive dates are local time: use a zone with an offset and summer time, so
# that reading them as UTC would show.
export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
export LC_ALL=C

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pkxarc-e2e.XXXXXX")
MOUNTED=""
cleanup() {
  cd /
  if [ -n "$MOUNTED" ]; then
    umount "$MOUNTED" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}
expect() { # DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then ok; else bad "$what"; fi
}

# Runs pkxarc in directory $1 on archive $2; sets $status and keeps its output.
run_pkxarc() {
  mkdir -p "$1"
  (cd "$1" && "$PKXARC" -r "$2" '*.*' </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt")
  status=$?
  if [ -s "$WORK/err.txt" ]; then
    bad "pkxarc wrote to standard error: $(head -c 200 "$WORK/err.txt")"
  fi
}

listing() { (cd "$1" && ls -A | tr '\n' ' '); }
mtime() { stat -c %Y "$1"; }
# The archive keeps times in steps of two seconds.
even_mtime() { echo $(($(mtime "$1") / 2 * 2)); }

# Overwrites bytes of file $1 at offset $2 with the printf format $3.
poke() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# --- Source files chosen so that arc picks each of its methods -------------
SRC=$WORK/src
mkdir -p "$SRC"
cd "$SRC" || exit 1
printf 'hi\n' >tiny.txt                                       # stored: tiny
"$TESTPACK" random 3000 1 noise.bin                           # stored: noise
printf 'abcdefgh%sijklmnop%sqr\220stuvw%s' "$(printf 'x%.0s' {1..40})" \
  "$(printf 'y%.0s' {1..40})" "$(printf 'z%.0s' {1..40})" >runs.txt  # packed
"$TESTPACK" random 20000 2 letters.bin
tr '\000-\377' '[A*64][B*64][C*64][D*64]' <letters.bin >skew.txt  # squeezed
rm letters.bin
for i in $(seq 1 400); do
  echo "Printer $((i % 7)) driver line $i: resolution $((i * 3 % 5))00 dpi, tray $((i % 3))"
done >text.txt                                                # crunched/squashed
"$TESTPACK" random 60000 3 middle.bin
{
  for i in $(seq 1 3000); do echo "Section one line $i, value $((i * 7 % 13))"; done
  cat middle.bin
  for i in $(seq 1 3000); do echo "Section two: alpha beta gamma $((i % 5)) $i"; done
} >big.txt                                                    # crunched with table resets
rm middle.bin
printf '' >empty.txt
FILES="tiny.txt noise.bin runs.txt skew.txt text.txt big.txt empty.txt"
# Odd seconds, one date in winter and one in summer time.
for f in $FILES; do touch -d '2021-03-04 05:06:07' "$f"; done
touch -d '2022-07-08 09:10:11' text.txt big.txt

arc a "$WORK/plain.arc" $FILES </dev/null >/dev/null 2>&1
arc aq "$WORK/squash.arc" text.txt big.txt </dev/null >/dev/null 2>&1
methods=$({ arc v "$WORK/plain.arc"; arc v "$WORK/squash.arc"; } </dev/null 2>/dev/null)
for m in Packed Squeezed Crunched Squashed; do
  expect "arc produced no $m member" grep -q " $m " <<<"$methods"
done
expect "arc produced no stored member" grep -Eq '^tiny\.txt +3 +-- ' <<<"$methods"

# --- Unpack with pkxarc and the other extractors, compare -------------------
# compare_archive ARCHIVE LABEL "FILES" [nomarch] [arcx]
compare_archive() {
  local archive=$1 label=$2 names=$3
  shift 3
  local dir=$WORK/x-$label
  run_pkxarc "$dir/p" "$archive"
  expect "$label: pkxarc exit $status" [ "$status" -eq 0 ]
  local ref name upper theirs
  for ref in "$@"; do
    mkdir -p "$dir/$ref"
    case $ref in
      nomarch) (cd "$dir/$ref" && nomarch "$archive" </dev/null >/dev/null 2>&1) ;;
      arcx) (cd "$dir/$ref" && arc x "$archive" </dev/null >/dev/null 2>&1) ;;
    esac
  done
  for name in $names; do
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")
    expect "$label: no line for $upper" grep -qx "Extracting: $upper" "$WORK/out.txt"
    expect "$label: $upper missing" [ -f "$dir/p/$upper" ]
    expect "$label: $upper differs from the original" cmp -s "$SRC/$name" "$dir/p/$upper"
    expect "$label: $upper mtime is not the archived one" \
      [ "$(mtime "$dir/p/$upper")" = "$(even_mtime "$SRC/$name")" ]
    for ref in "$@"; do
      if [ "$name" = empty.txt ] && [ "$ref" = arcx ]; then
        continue # arc writes one NUL byte for an empty crunched member
      fi
      theirs=$(cd "$dir/$ref" && ls -A | grep -ix -- "$name" | head -n 1)
      expect "$label: $ref did not unpack $name" [ -n "$theirs" ]
      [ -n "$theirs" ] || continue
      expect "$label: $upper differs from $ref" cmp -s "$dir/$ref/$theirs" "$dir/p/$upper"
      if [ "$ref" = nomarch ]; then
        expect "$label: $upper mtime differs from $ref" \
          [ "$(mtime "$dir/p/$upper")" = "$(mtime "$dir/$ref/$theirs")" ]
      fi
    done
  done
  expect "$label: files other than the members" [ "$(listing "$dir/p" | wc -w)" -eq "$(wc -w <<<"$names")" ]
}

compare_archive "$WORK/plain.arc" plain "$FILES" nomarch
compare_archive "$WORK/squash.arc" squash "text.txt big.txt" nomarch

# Methods the archiver no longer writes: 1 (old header), 5, 6, 7; nomarch
# knows 1, 5 and 6, arc reads all four.
for m in 1 5 6 7; do
  (cd "$SRC" && "$TESTPACK" pack "$m" "$WORK/m$m.arc" $FILES)
  if [ "$m" = 7 ]; then
    compare_archive "$WORK/m$m.arc" "m$m" "$FILES" arcx
  else
    compare_archive "$WORK/m$m.arc" "m$m" "$FILES" nomarch arcx
  fi
done

# --- Names that must not be written -----------------------------------------
# Two stored members; the first one's name is patched (offset 2, 13 bytes).
(cd "$SRC" && "$TESTPACK" pack 2 "$WORK/two.arc" tiny.txt runs.txt)
n=0
for name in '../EVIL.TXT' '..\\EVIL.TXT' '/EVIL.TXT' 'C:EVIL.TXT' 'ABCDEFGHI.TX' '..' 'A B.TXT' 'AUX*.TXT'; do
  n=$((n + 1))
  cp "$WORK/two.arc" "$WORK/bad$n.arc"
  poke "$WORK/bad$n.arc" 2 '\0\0\0\0\0\0\0\0\0\0\0\0\0'
  poke "$WORK/bad$n.arc" 2 "$name"
  mkdir -p "$WORK/bad$n/in"
  run_pkxarc "$WORK/bad$n/in" "$WORK/bad$n.arc"
  expect "refused name $name: exit $status, not 1" [ "$status" -eq 1 ]
  expect "refused name $name: wrong files" [ "$(listing "$WORK/bad$n/in")" = "RUNS.TXT " ]
  expect "refused name $name: something outside" [ "$(listing "$WORK/bad$n")" = "in " ]
  expect "refused name $name: not reported" grep -q 'not written' "$WORK/out.txt"
done

# --- Damaged archives --------------------------------------------------------
# A flipped data byte: CRC mismatch, nothing written.
cp "$WORK/two.arc" "$WORK/flip.arc"
poke "$WORK/flip.arc" 29 'X'
run_pkxarc "$WORK/flip" "$WORK/flip.arc"
expect "bad CRC: exit $status, not 1" [ "$status" -eq 1 ]
expect "bad CRC: wrong files" [ "$(listing "$WORK/flip")" = "RUNS.TXT " ]
expect "bad CRC: not reported" grep -q 'bad CRC' "$WORK/out.txt"

# A flipped byte inside crunched data.
(cd "$SRC" && arc a "$WORK/one.arc" text.txt </dev/null >/dev/null 2>&1)
cp "$WORK/one.arc" "$WORK/flip8.arc"
poke "$WORK/flip8.arc" 200 '\377\377'
run_pkxarc "$WORK/flip8" "$WORK/flip8.arc"
expect "damaged crunch: exit $status, not 1" [ "$status" -eq 1 ]
expect "damaged crunch: files written" [ -z "$(listing "$WORK/flip8")" ]

# Cut in the second member: the first is still written.
head -c 60 "$WORK/two.arc" >"$WORK/cut.arc"
run_pkxarc "$WORK/cut" "$WORK/cut.arc"
expect "truncated: exit $status, not 1" [ "$status" -eq 1 ]
expect "truncated: wrong files" [ "$(listing "$WORK/cut")" = "TINY.TXT " ]

# Not an archive at all.
run_pkxarc "$WORK/notarc" "$SRC/text.txt"
expect "not an archive: exit $status, not 1" [ "$status" -eq 1 ]
expect "not an archive: files written" [ -z "$(listing "$WORK/notarc")" ]

# An unknown method is skipped by its size; the next member still comes out.
cp "$WORK/two.arc" "$WORK/unknown.arc"
poke "$WORK/unknown.arc" 1 '\014'
run_pkxarc "$WORK/unknown" "$WORK/unknown.arc"
expect "unknown method: exit $status, not 1" [ "$status" -eq 1 ]
expect "unknown method: wrong files" [ "$(listing "$WORK/unknown")" = "RUNS.TXT " ]

# --- Replacing files ---------------------------------------------------------
mkdir -p "$WORK/replace"
(cd "$SRC" && cp text.txt PRINTER.MFG && "$TESTPACK" pack 2 "$WORK/printer.arc" PRINTER.MFG)
printf 'old\n' >"$WORK/replace/printer.mfg"
printf 'old\n' >"$WORK/replace/Printer.Mfg"
printf 'outside\n' >"$WORK/outside.txt"
ln -s "$WORK/outside.txt" "$WORK/replace/PRINTER.MFG"
run_pkxarc "$WORK/replace" "$WORK/printer.arc"
expect "replace: exit $status" [ "$status" -eq 0 ]
expect "replace: wrong files" [ "$(listing "$WORK/replace")" = "PRINTER.MFG " ]
expect "replace: not a regular file" test -f "$WORK/replace/PRINTER.MFG" -a ! -L "$WORK/replace/PRINTER.MFG"
expect "replace: content" cmp -s "$SRC/text.txt" "$WORK/replace/PRINTER.MFG"
expect "replace: wrote through the link" [ "$(cat "$WORK/outside.txt")" = outside ]

# --- Command line --------------------------------------------------------------
mkdir -p "$WORK/cli"
(cd "$WORK/cli" && "$PKXARC" </dev/null >/dev/null 2>&1); expect "no arguments: exit not 1" [ $? -eq 1 ]
(cd "$WORK/cli" && "$PKXARC" -x "$WORK/two.arc" </dev/null >/dev/null 2>&1); expect "bad option: exit not 1" [ $? -eq 1 ]
(cd "$WORK/cli" && "$PKXARC" -r "$WORK/missing.arc" '*.*' </dev/null >/dev/null 2>&1); expect "missing archive: exit not 1" [ $? -eq 1 ]
(cd "$WORK/cli" && "$PKXARC" -R "$WORK/two.arc" 'runs.*' </dev/null >/dev/null 2>&1); expect "pattern: exit not 0" [ $? -eq 0 ]
expect "pattern: wrong files" [ "$(listing "$WORK/cli")" = "RUNS.TXT " ]

# --- Full disk ---------------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root for tmpfs"
else
  FULL=$WORK/full
  mkdir -p "$FULL"
  if mount -t tmpfs -o size=16k tmpfs "$FULL" 2>/dev/null; then
    MOUNTED=$FULL
    (cd "$SRC" && printf 'small\n' >A.TXT && "$TESTPACK" random 40000 4 ZBIG.BIN &&
      "$TESTPACK" pack 2 "$WORK/full.arc" A.TXT ZBIG.BIN)
    run_pkxarc "$FULL" "$WORK/full.arc"
    expect "disk full: exit $status, not 7" [ "$status" -eq 7 ]
    expect "disk full: wrong files" [ "$(listing "$FULL")" = "A.TXT " ]
    umount "$FULL" && MOUNTED=""
  else
    echo "skipped: cannot mount tmpfs here"
  fi
fi

echo "pkxarc_e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
