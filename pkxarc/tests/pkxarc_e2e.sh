#!/usr/bin/env bash
# End-to-end test of pkxarc: archives made by the archiver (arc) in every
# method it writes, and by pkxarc_testpack in the older ones, are unpacked by
# pkxarc and compared byte for byte with the originals and with what the other
# extractors (nomarch, arc itself) make of them; then names holding paths,
# members that cannot be written, replacing files of another case. Skipped
# (77) when arc or nomarch is missing.
#
# Usage: pkxarc_e2e.sh PKXARC PKXARC_TESTPACK
source "$(dirname "$0")/e2e_lib.sh"
take_programs "$@"
need_tools arc nomarch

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

# --- Members that are not written --------------------------------------------
# Three members made by arc (packed, squeezed, crunched); the middle one is
# damaged in each case. It is not written and a stale copy of it stays as it
# was; the others are still written; the status is 1, unless nothing that
# the patterns ask for is lost.
(cd "$SRC" && arc a "$WORK/three.arc" runs.txt skew.txt text.txt </dev/null >/dev/null 2>&1)
# Offset of the header of member $2 (from 1) in archive $1.
member_offset() {
  local offset=0 n=$2 size
  while [ "$n" -gt 1 ]; do
    size=$(od -An -tu4 -j $((offset + 15)) -N4 "$1" | tr -d ' ')
    offset=$((offset + 29 + size))
    n=$((n - 1))
  done
  echo "$offset"
}
B=$(member_offset "$WORK/three.arc" 2)
B_SIZE=$(od -An -tu4 -j $((B + 15)) -N4 "$WORK/three.arc" | tr -d ' ')
B_LENGTH=$(od -An -tu4 -j $((B + 25)) -N4 "$WORK/three.arc" | tr -d ' ')
expect "three.arc: the middle member is not skew.txt" \
  [ "$(tail -c +$((B + 3)) "$WORK/three.arc" | head -c 13 | tr -d '\0')" = skew.txt ]

# Edits of archive $1 at the middle member.
u32() { printf '\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
invert() { # FILE OFFSET
  poke "$1" "$2" "$(printf '\\%03o' $((255 - $(od -An -tu1 -j "$2" -N1 "$1"))))"
}
damage_method() { poke "$1" $((B + 1)) "$(printf '\\%03o' "$2")"; }
damage_crc() { invert "$1" $((B + 23)); }
damage_data() { invert "$1" $((B + 29 + B_SIZE / 2)); }
damage_name() {
  poke "$1" $((B + 2)) '\0\0\0\0\0\0\0\0\0\0\0\0\0'
  poke "$1" $((B + 2)) "$2"
}
damage_length() { poke "$1" $((B + 25)) "$(u32 $((B_LENGTH + $2)))"; }
damage_cut() { truncate -s $((B + 29 + B_SIZE / 2)) "$1"; }

# label | edit | patterns | status | files written besides the stale SKEW.TXT
damage_cases=(
  "PAK's crushed method (10)|damage_method 10|*.*|1|RUNS.TXT TEXT.TXT"
  "unknown method 19|damage_method 19|*.*|1|RUNS.TXT TEXT.TXT"
  "subdirectory item (30)|damage_method 30|*.*|1|RUNS.TXT TEXT.TXT"
  "reserved type 40|damage_method 40|*.*|1|RUNS.TXT TEXT.TXT"
  "reserved type 255|damage_method 255|*.*|1|RUNS.TXT TEXT.TXT"
  "comment item (20) holds no file|damage_method 20|*.*|0|RUNS.TXT TEXT.TXT"
  "unknown method outside the patterns|damage_method 10|RUNS.* T*.*|0|RUNS.TXT TEXT.TXT"
  "bad CRC|damage_crc|*.*|1|RUNS.TXT TEXT.TXT"
  "bad CRC outside the patterns|damage_crc|RUNS.* T*.*|0|RUNS.TXT TEXT.TXT"
  "damaged data|damage_data|*.*|1|RUNS.TXT TEXT.TXT"
  "name holds a path|damage_name ../SKEW.TXT|*.*|1|RUNS.TXT TEXT.TXT"
  "name not 8.3|damage_name SKEWSKEWS.TXT|*.*|1|RUNS.TXT TEXT.TXT"
  "data shorter than its declared size|damage_length 1|*.*|1|RUNS.TXT TEXT.TXT"
  "data longer than its declared size|damage_length -1|*.*|1|RUNS.TXT TEXT.TXT"
  "archive cut inside the member|damage_cut|*.*|1|RUNS.TXT"
)
n=0
for row in "${damage_cases[@]}"; do
  IFS='|' read -r label edit patterns want files <<<"$row"
  n=$((n + 1))
  archive=$WORK/damaged$n.arc
  cp "$WORK/three.arc" "$archive"
  read -r -a words <<<"$edit"
  "${words[0]}" "$archive" "${words[@]:1}"
  dir=$WORK/damaged$n/in
  mkdir -p "$dir"
  printf 'stale\n' >"$dir/SKEW.TXT"
  set -f
  run_pkxarc "$dir" "$archive" $patterns
  set +f
  expect "$label: exit $status, not $want" [ "$status" -eq "$want" ]
  expect "$label: files are $(listing "$dir")" [ "$(listing "$dir")" = "$(echo $files SKEW.TXT | tr ' ' '\n' | sort | tr '\n' ' ')" ]
  expect "$label: something written outside" [ "$(listing "$WORK/damaged$n")" = "in " ]
  expect "$label: stale SKEW.TXT changed" [ "$(cat "$dir/SKEW.TXT")" = stale ]
  for name in $files; do
    expect "$label: $name differs" cmp -s "$SRC/$(tr '[:upper:]' '[:lower:]' <<<"$name")" "$dir/$name"
  done
  if [ "$want" -ne 0 ]; then
    expect "$label: not reported" grep -q '^pkxarc: ' "$WORK/out.txt"
  fi
done

# A flipped byte inside crunched data.
(cd "$SRC" && arc a "$WORK/one.arc" text.txt </dev/null >/dev/null 2>&1)
cp "$WORK/one.arc" "$WORK/flip8.arc"
poke "$WORK/flip8.arc" 200 '\377\377'
run_pkxarc "$WORK/flip8" "$WORK/flip8.arc"
expect "damaged crunch: exit $status, not 1" [ "$status" -eq 1 ]
expect "damaged crunch: files written" [ -z "$(listing "$WORK/flip8")" ]

# Not an archive at all.
run_pkxarc "$WORK/notarc" "$SRC/text.txt"
expect "not an archive: exit $status, not 1" [ "$status" -eq 1 ]
expect "not an archive: files written" [ -z "$(listing "$WORK/notarc")" ]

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

finish pkxarc_e2e
