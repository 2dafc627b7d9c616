#!/usr/bin/env bash
# Counts the system calls of one PRTUPG run per driver on a generated world
# (bench/generate_world.py), and with --cpu finds where its processor time
# in user space goes.
#
# The run gets a fresh copy of the world and runs under `strace -f -c`. It
# prints, per driver, the calls of each family with the target where there
# is one:
#
#   fsync family    fsync, fdatasync, syncfs                <= 0.1
#   stat family     stat, lstat, fstat, newfstatat, statx   <= 6
#   opens           open, openat, openat2, creat            <= 3
#   renames         rename, renameat, renameat2
#   unlinks         unlink, unlinkat
#   listings        getdents, getdents64
#
# then every other system call per driver. With --cpu a second fresh copy
# runs without tracing, timed, and a third under `perf record` (user space
# only), or under valgrind's callgrind where perf cannot record or with
# --callgrind (some fifty times slower: best on a small world). It prints
# the functions of most processor time of their own, each with its busiest
# source line (perf) or its source file (callgrind), and those of most time
# with what they call. Every run must exit with 0 or 2 and convert every
# driver.
#
# Exits 0 whatever the counts unless --check is given; then it exits 1 when
# a count misses its target.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=bench/bench_lib.sh
. "$here/bench_lib.sh"

usage() {
  cat <<EOF
usage: $0 [options]
  --prtupg PATH      the program to measure (default: $top/build/prtupg)
  --cpu              also profile the processor time in user space
  --callgrind        profile with valgrind's callgrind, not perf (implies --cpu)
  --top N            functions to show with --cpu (default 15)
  --check            exit 1 when a count misses its target
  --work DIR         work folder (default: profile-work beside the program)
  --keep             keep the world, the copies and the raw profiles
  --drivers N --fonts N --makers N --models N --candidates N
  --list-entries N --seed N
                     the world (defaults 2000, 40, 200, 10, 150, 100, 1:
                     the benchmark's base world)
EOF
}

prtupg=$top/build/prtupg
cpu=0 callgrind=0 check=0 keep=0 shown=15 work="" drivers=2000
while [ $# -gt 0 ]; do
  case $1 in
    --prtupg) need_value "$@"; prtupg=$2; shift ;;
    --cpu) cpu=1 ;;
    --callgrind) cpu=1 callgrind=1 ;;
    --top) need_value "$@"; shown=$2; shift ;;
    --check) check=1 ;;
    --keep) keep=1 ;;
    --work) need_value "$@"; work=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) world_option "$@" || { echo "unknown option: $1" >&2; usage >&2; exit 64; }; shift ;;
  esac
  shift
done
require_numbers "$shown" "$drivers" "$fonts" "$makers" "$models" "$candidates" "$entries" "$seed"
[ "$drivers" -ge 1 ] || { echo "need --drivers >= 1" >&2; exit 64; }
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)" >&2; exit 69; }

use_program
use_work_folder profile-work

echo "PRTUPG system calls per driver"
echo "  program: $prtupg"
echo "  work:    $work ($(df -PT "$work" | awk 'NR == 2 { print $2 }') file system)"
python3 "$here/generate_world.py" "$work/world" --drivers "$drivers" --fonts "$fonts" \
  --makers "$makers" --models "$models" --candidates "$candidates" --list-entries "$entries" \
  --seed "$seed" | sed "s|^$work/||; s|^|  |"

fresh_copy() {  # name
  copy=$work/$1
  rm -rf "$copy"
  cp -a "$work/world" "$copy"
  sync
}

# Runs the program (behind the given command words) on a fresh copy; checks
# that it exits with 0 or 2 and leaves every driver converted.
run_on_copy() {  # name, command words...
  local name=$1 status=0
  shift
  fresh_copy "$name"
  (cd "$copy" && "$@" "$prtupg" C: A: </dev/null >"$work/$name.out" 2>&1) || status=$?
  count_converted "$copy/C/QUILLDIR"
  echo "  $name run: status $status, $converted/$drivers drivers converted"
  if { [ "$status" != 0 ] && [ "$status" != 2 ]; } || [ "$converted" != "$drivers" ]; then
    echo "the $name run did not convert every driver; its screen is in $work/$name.out" >&2
    exit 1
  fi
}

counts=$work/strace.txt
run_on_copy traced strace -f -c -U name,calls,errors -o "$counts"
echo

set +e
python3 - "$counts" "$drivers" "$check" <<'EOF'
import sys
path, drivers, check = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
calls, errors = {}, {}
for line in open(path):
    words = line.split()
    if len(words) < 2 or not words[1].isdigit() or words[0] == "total":
        continue
    calls[words[0]] = int(words[1])
    errors[words[0]] = int(words[2]) if len(words) > 2 else 0
families = (
    ("fsync family", ("fsync", "fdatasync", "syncfs"), 0.1),
    ("stat family", ("stat", "lstat", "fstat", "newfstatat", "statx"), 6),
    ("opens", ("open", "openat", "openat2", "creat"), 3),
    ("renames", ("rename", "renameat", "renameat2"), None),
    ("unlinks", ("unlink", "unlinkat"), None),
    ("listings", ("getdents", "getdents64"), None),
)
print("%-13s %8s %11s %8s %-6s %s" % ("Family", "calls", "per driver", "target", "result",
                                      "by system call (failed)"))
failed = False
counted = set()
for name, members, target in families:
    total = sum(calls.get(m, 0) for m in members)
    each = total / drivers
    parts = ["%s %d%s" % (m, calls[m], " (%d)" % errors[m] if errors[m] else "")
             for m in members if calls.get(m)]
    counted.update(members)
    result = ""
    if target is not None:
        result = "PASS" if each <= target else "FAIL"
        failed = failed or result == "FAIL"
    print("%-13s %8d %11.2f %8s %-6s %s" % (name, total, each,
                                          "<= %g" % target if target is not None else "",
                                          result, ", ".join(parts) or "-"))
everything = sum(calls.values())
print("%-13s %8d %11.2f" % ("all", everything, everything / drivers))
print()
others = sorted(((n, c) for n, c in calls.items() if n not in counted), key=lambda nc: -nc[1])
print("Other system calls per driver:")
line = " "
for n, c in others:
    item = " %s %.2f" % (n, c / drivers)
    if len(line) + len(item) > 78:
        print(line)
        line = " "
    line += item
print(line)
sys.exit(1 if failed and check else 0)
EOF
rc=$?
set -e

if [ "$cpu" = 1 ]; then
  echo
  times=$work/plain.time
  run_on_copy plain /usr/bin/time -f "%e %U %S %M" -o "$times"
  read -r secs user sys kb < <(tail -n 1 "$times")
  echo "  plain run: $secs s, user $user s, sys $sys s, peak $kb KB"
  profiler=perf
  if [ "$callgrind" = 1 ] || ! command -v perf >/dev/null || ! perf record -e cpu-clock:u -o /dev/null true >/dev/null 2>&1; then
    profiler=callgrind
    command -v valgrind >/dev/null || { echo "neither perf nor valgrind can profile here" >&2; exit 69; }
  fi
  if [ "$profiler" = perf ]; then
    data=$work/perf.data
    run_on_copy profiled perf record -q -e cpu-clock:u -F 2999 --call-graph dwarf,16384 -o "$data"
    report() { perf report -i "$data" --stdio -g none "$@" 2>/dev/null; }
    echo
    echo "Own processor time in user space (perf, % of the samples in user space):"
    report --no-children --sort sym,srcline | python3 "$here/profile_table.py" self "$shown"
    echo
    echo "Time with what they call (perf, % of the samples in user space):"
    report --children --percent-limit 0.3 --sort sym |
      python3 "$here/profile_table.py" total "$shown"
  else
    data=$work/callgrind.out
    run_on_copy profiled valgrind -q --tool=callgrind --callgrind-out-file="$data"
    echo
    echo "Own instructions in user space (callgrind, % of all):"
    callgrind_annotate --auto=no --inclusive=no "$data" |
      python3 "$here/profile_table.py" callgrind-self "$shown"
    echo
    echo "Instructions with what they call (callgrind, % of all):"
    callgrind_annotate --auto=no --inclusive=yes "$data" |
      python3 "$here/profile_table.py" callgrind-total "$shown"
  fi
fi

if [ "$keep" = 0 ]; then
  rm -rf "$work/world" "$work/traced" "$work/plain" "$work/profiled" "$work/perf.data" \
    "$work/callgrind.out"
fi
exit "$rc"
