#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (cmake -DPRTUPG_FUZZ=ON) for a
# bounded time, all at once, each on a copy of its seed corpus, and fails
# when any of them finds a crash, a leak or a timeout.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS_PER_TARGET [OUTPUT_DIR]
# The targets: fuzz/<name>_fuzz.cc with the corpus fuzz/corpus/<name>, and
# pkxarc/fuzz/<name>_fuzz.cc with the archives of pkxarc/fuzz/corpus. A
# target's source may name a dictionary on a line
# "// libFuzzer dictionary: PATH" (PATH from the top of the tree).
# New inputs that a target finds stay in OUTPUT_DIR/<target>/corpus, the
# input of a failure in OUTPUT_DIR/<target>/ (crash-*, leak-*, timeout-*):
# add it to the target's corpus, so that the replay test covers it.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
out=${3:-}
keep=1
if [ -z "$out" ]; then
  out=$(mktemp -d /tmp/prtupg-fuzz.XXXXXX)
  keep=0
fi
mkdir -p "$out"

# Each target with its binary, its seed corpus and its dictionary (or none).
dictionary_of() {
  local path
  path=$(sed -n 's|^// libFuzzer dictionary: ||p' "$1" | head -1)
  [ -n "$path" ] && echo "$top/$path"
}
targets=()
for source in "$top"/fuzz/*_fuzz.cc; do
  name=$(basename "$source" .cc)
  targets+=("$name:$build/fuzz/$name:$top/fuzz/corpus/${name%_fuzz}:$(dictionary_of "$source")")
done
for source in "$top"/pkxarc/fuzz/*_fuzz.cc; do
  name=$(basename "$source" .cc)
  targets+=("$name:$build/pkxarc-build/$name:$top/pkxarc/fuzz/corpus:$(dictionary_of "$source")")
done

pids=()
for entry in "${targets[@]}"; do
  IFS=: read -r name binary seeds dictionary <<<"$entry"
  if [ ! -x "$binary" ]; then
    echo "FAIL: $name is not built in $build" >&2
    exit 1
  fi
  mkdir -p "$out/$name/corpus"
  cp "$seeds"/* "$out/$name/corpus/"
  options=()
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")
  (cd "$out/$name" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${options[@]}" -artifact_prefix="$out/$name/" corpus >"$out/$name/log" 2>&1
    echo $? >"$out/$name/status") &
  pids+=($!)
done
wait "${pids[@]}"

failed=0
total=0
for entry in "${targets[@]}"; do
  IFS=: read -r name binary seeds dictionary <<<"$entry"
  status=$(cat "$out/$name/status")
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name/log" | grep -o '[0-9]*$' | tail -1)
  total=$((total + ${runs:-0}))
  found=$(cd "$out/$name" && ls crash-* leak-* timeout-* oom-* 2>/dev/null | wc -l)
  printf '%-24s %10s executions, corpus %5d inputs, exit %s\n' "$name" "${runs:-?}" \
    "$(ls "$out/$name/corpus" | wc -l)" "$status"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "FAIL: $name (log and inputs in $out/$name):" >&2
    grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$out/$name/log" >&2
  fi
done
echo "fuzzing: $total executions in all, $([ $failed -eq 0 ] && echo 0 || echo some) failures"
[ $failed -eq 0 ] && [ $keep -eq 0 ] && rm -rf "$out"
exit $failed
