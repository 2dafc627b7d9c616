#!/usr/bin/env bash
# pkxarc's command line besides unpacking: --help, --version, refused
# options, and -l / -t on archives made by the archiver (arc), compared with
# what arc itself lists and tests. Neither -l nor -t writes anything.
# Skipped (77) when arc is missing.
#
# Usage: pkxarc_inspect.sh PKXARC PKXARC_TESTPACK
source "$(dirname "$0")/e2e_lib.sh"
take_programs "$@"
need_tools arc

# Runs pkxarc in $WORK/cwd with the arguments; sets $status, $out and $err.
run() {
  mkdir -p "$WORK/cwd"
  (cd "$WORK/cwd" && "$PKXARC" "$@" </dev/null >"$WORK/o.txt" 2>"$WORK/e.txt")
  status=$?
  out=$(cat "$WORK/o.txt")
  err=$(cat "$WORK/e.txt")
}

# --- Conventions: label | arguments | status | stream with the usage | the other stream empty
conventions=(
  "--help|--help|0|out|err"
  "-h|-h|0|out|err"
  "--help after other words|-x a.arc --help|0|out|err"
  "unknown option|-x a.arc|1|err|out"
  "unknown long option|--verbose a.arc|1|err|out"
  "no archive|-r|1|err|out"
  "no arguments||1|err|out"
)
for row in "${conventions[@]}"; do
  IFS='|' read -r label args want usage_stream empty_stream <<<"$row"
  read -r -a words <<<"$args"
  run "${words[@]}"
  expect "$label: status $status, not $want" [ "$status" -eq "$want" ]
  if [ "$usage_stream" = out ]; then shown=$out; else shown=$err; fi
  if [ "$empty_stream" = out ]; then quiet=$out; else quiet=$err; fi
  expect "$label: no usage on std$usage_stream" grep -q '^usage: pkxarc \[-r\] ARCHIVE' <<<"$shown"
  expect "$label: std$empty_stream not empty: $quiet" [ -z "$quiet" ]
done
run -x a.arc
expect "unknown option not named: $err" grep -qx 'pkxarc: unknown option -x' <<<"$err"
run --version
expect "--version: status $status" [ "$status" -eq 0 ]
expect "--version: output '$out'" grep -Eqx 'pkxarc [0-9]+\.[0-9]+' <<<"$out"
expect "--version: stderr '$err'" [ -z "$err" ]
expect "nothing written by the command lines" [ -z "$(listing "$WORK/cwd")" ]

# --- Archives made by arc ---------------------------------------------------
SRC=$WORK/src
mkdir -p "$SRC"
cd "$SRC" || exit 1
printf 'hi\n' >tiny.txt
for i in $(seq 1 300); do echo "Printer $((i % 7)) driver line $i"; done >text.txt
printf 'abcdefgh%sijk' "$(printf 'x%.0s' {1..60})" >runs.txt
"$TESTPACK" random 4000 5 noise.bin
touch -d '2021-03-04 05:06:07' tiny.txt runs.txt noise.bin
touch -d '2022-07-08 09:10:11' text.txt
arc a "$WORK/good.arc" tiny.txt text.txt runs.txt noise.bin </dev/null >/dev/null 2>&1
arc aq "$WORK/squash.arc" text.txt </dev/null >/dev/null 2>&1
cd "$WORK" || exit 1

# arc v's rows (name, length, stowage, ..., size now, ..., crc) in pkxarc -l's
# order: name as stored, length, packed size, method, crc.
arc_rows() {
  arc v "$1" </dev/null 2>/dev/null | awk '
    $1 ~ /\./ && NF >= 9 {
      m = tolower($3); if (m == "--") m = "stored";
      printf "%s %s %s %s %s\n", $1, $2, $5, m, $NF }'
}
pkxarc_rows() {
  awk 'NR > 2 && NF == 7 && $5 ~ /-/ { printf "%s %s %s %s %s\n", $1, $2, $3, $4, $7 }' <<<"$out"
}
for archive in good squash; do
  run -l "$WORK/$archive.arc"
  expect "-l $archive: status $status" [ "$status" -eq 0 ]
  expect "-l $archive: stderr '$err'" [ -z "$err" ]
  expect "-l $archive: rows differ from arc v: $(pkxarc_rows) / $(arc_rows "$WORK/$archive.arc")" \
    [ "$(pkxarc_rows)" = "$(arc_rows "$WORK/$archive.arc")" ]
done
run -l "$WORK/good.arc"
expect "-l heading: $(head -n 1 <<<"$out")" grep -Eq '^Name +Length +Packed +Method +Date +Time +CRC$' <<<"$out"
# The archive keeps local time in steps of two seconds.
expect "-l date and time of tiny.txt" grep -Eq '^tiny.txt .* 2021-03-04 05:06:06 ' <<<"$out"
expect "-l date and time of text.txt" grep -Eq '^text.txt .* 2022-07-08 09:10:10 ' <<<"$out"
expect "-l total" grep -qx "4 members, $(cat "$SRC"/*.txt "$SRC"/noise.bin | wc -c) bytes, .* packed" \
  <<<"$(sed 's/, [0-9]* packed$/, .* packed/' <<<"$out")"
run -l "$WORK/good.arc" '*.TXT'
expect "-l with a pattern: $(pkxarc_rows | cut -d' ' -f1 | tr '\n' ' ')" \
  [ "$(pkxarc_rows | cut -d' ' -f1 | tr '\n' ' ')" = "runs.txt text.txt tiny.txt " ]

run -t "$WORK/good.arc"
expect "-t good: status $status" [ "$status" -eq 0 ]
expect "-t good: each member ok" [ "$(grep -c ': ok$' <<<"$out")" -eq 4 ]
expect "-t good: closing line" grep -qx '4 members tested, no errors' <<<"$out"
expect "-t good: arc agrees" grep -q 'No errors detected' <<<"$(arc t "$WORK/good.arc" </dev/null 2>&1)"

# arc keeps its members in name order. A damaged CRC in the second one
# (runs.txt): -t says so and fails, as arc t does; -l still lists it.
cp "$WORK/good.arc" "$WORK/bad.arc"
run -l "$WORK/good.arc"
expect "good.arc: the members are not in name order" \
  [ "$(pkxarc_rows | cut -d' ' -f1 | tr '\n' ' ')" = "noise.bin runs.txt text.txt tiny.txt " ]
second=$((29 + $(od -An -tu4 -j 15 -N4 "$WORK/bad.arc" | tr -d ' ')))
crc=$(od -An -tu1 -j $((second + 23)) -N1 "$WORK/bad.arc" | tr -d ' ')
printf "\\$(printf '%03o' $((255 - crc)))" | dd of="$WORK/bad.arc" bs=1 seek=$((second + 23)) conv=notrunc status=none
run -t "$WORK/bad.arc"
expect "-t bad: status $status" [ "$status" -eq 1 ]
expect "-t bad: the member named" grep -qx 'runs.txt: bad CRC' <<<"$out"
expect "-t bad: the others ok" [ "$(grep -c ': ok$' <<<"$out")" -eq 3 ]
expect "-t bad: closing line" grep -qx '4 members tested, 1 with errors' <<<"$out"
expect "-t bad: arc finds it too" bash -c "! arc t '$WORK/bad.arc' </dev/null 2>&1 | grep -q 'No errors detected'"
run -l "$WORK/bad.arc"
expect "-l bad: status $status" [ "$status" -eq 0 ]
run -t "$WORK/bad.arc" 'R*.*'
expect "-t outside the damage: status $status" [ "$status" -eq 1 ]
run -t "$WORK/bad.arc" 'N*.*' 'T*.*'
expect "-t beside the damage: status $status" [ "$status" -eq 0 ]

# A cut archive: both fail after what could be read.
head -c $((second + 40)) "$WORK/good.arc" >"$WORK/cut.arc"
run -l "$WORK/cut.arc"
expect "-l cut: status $status" [ "$status" -eq 1 ]
expect "-l cut: the first member still listed" grep -q '^noise.bin ' <<<"$out"
expect "-l cut: reported" grep -q 'truncated header or data' <<<"$out"
run -t "$WORK/cut.arc"
expect "-t cut: status $status" [ "$status" -eq 1 ]
run -l "$WORK/missing.arc"
expect "-l missing: status $status" [ "$status" -eq 1 ]
expect "-l missing: reported" grep -q 'missing.arc: No such file or directory' <<<"$out"

# Files that cannot be read to the end as archives: -t and -l say what
# failed, their closing lines say so too, never "no errors", and both fail.
# Each row: the file | the line that says what failed | -t's closing line.
: >"$WORK/empty.arc"
printf 'not an archive\n' >"$WORK/text.arc"
head -c 10 "$WORK/good.arc" >"$WORK/header.arc"
none="No member tested: the archive could not be read"
broken=(
  "empty.arc|pkxarc: $WORK/empty.arc: an empty file, not an archive|$none"
  "text.arc|pkxarc: $WORK/text.arc: not an ARC archive (no member header at its start)|$none"
  "header.arc|pkxarc: $WORK/header.arc: truncated header or data in archive at offset 0, stopping|$none"
  "cut.arc|pkxarc: $WORK/cut.arc: truncated header or data in archive at offset $second, stopping|\
1 member tested, 0 with errors; the archive could not be read to its end"
  "missing.arc|pkxarc: $WORK/missing.arc: No such file or directory|$none"
)
for row in "${broken[@]}"; do
  IFS='|' read -r file cause closing <<<"$row"
  run -t "$WORK/$file"
  expect "-t $file: status $status" [ "$status" -eq 1 ]
  expect "-t $file: what failed: $out" grep -qxF "$cause" <<<"$out"
  expect "-t $file: closing line: $(tail -n 1 <<<"$out")" [ "$(tail -n 1 <<<"$out")" = "$closing" ]
  expect "-t $file: 'no errors' beside a failure" bash -c '! grep -q "no errors" <<<"$1"' _ "$out"
  run -l "$WORK/$file"
  expect "-l $file: status $status" [ "$status" -eq 1 ]
  expect "-l $file: what failed: $out" grep -qxF "$cause" <<<"$out"
  expect "-l $file: closing line: $(tail -n 1 <<<"$out")" \
    grep -q ', [0-9]* packed; the archive could not be read to its end$' <<<"$out"
done

expect "-l and -t wrote a file" [ -z "$(listing "$WORK/cwd")" ]
finish pkxarc_inspect
