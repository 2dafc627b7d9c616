#!/usr/bin/env bash
# Measures the Windows build under Wine against the Linux build on the same
# generated world (bench/generate_world.py, 2,000 drivers by default). It
# builds nothing: it takes the two builds as they are.
#
# Each round runs both programs once, each on a fresh copy of the world,
# the order alternating from round to round, and times each run as a whole
# process (for Wine, the client process; a persistent Wine server, started
# before the first round and ended at the end, serves every run, so that
# no run pays for the server's start). It prints every run, the medians
# and the ratio of the Windows build's median to the Linux build's.
#
# Then each build runs once more under `strace -f -y`, and the script
# prints its file calls per driver: the host system calls that name a file
# or folder of the world, by path or by descriptor, made by the program and,
# for the Windows build, by the Wine server it starts for that run (which
# opens the files for the program), divided by the drivers. By family:
#
#   opens      open, openat, openat2, creat
#   stats      stat, lstat, fstat, newfstatat, statx, statfs, fstatfs,
#              readlink, readlinkat, access, faccessat, faccessat2
#   listings   getdents, getdents64
#   xattrs     getxattr, fgetxattr, lgetxattr, setxattr, fsetxattr,
#              removexattr, fremovexattr
#   names      rename, renameat, renameat2, unlink, unlinkat, mkdir, rmdir,
#              link, linkat
#   syncs      fsync, fdatasync, syncfs
#   data       read, pread64, write, pwrite64, lseek, ftruncate, fchmod,
#              fallocate
#   others     every other call that names one (close, fcntl, flock, ...)
#
# and in all. Every run must exit with 0 or 2 and convert every driver.
# Speed is measured, never asserted: the script exits 0 whatever the
# figures.
#
#   bench/wine_bench.sh [options]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=bench/bench_lib.sh
. "$here/bench_lib.sh"

usage() {
  cat <<EOF
usage: $0 [options]
  --linux DIR        the Linux build (default: $top/build)
  --windows DIR      the Windows build (default: $top/build-windows)
  --runs N           rounds (default 5)
  --work DIR         work folder (default: wine-bench-work in the Windows build)
  --timeout SECONDS  limit of one run (default 600)
  --no-trace         leave out the file calls
  --keep             keep the world and the copies
  --drivers N --fonts N --makers N --models N --candidates N
  --list-entries N --seed N
                     the world (defaults 2000, 40, 200, 10, 150, 100, 1)
Wine's prefix is \$PRTUPG_WINEPREFIX (default: the Windows build's wine-prefix);
a missing one is made first.
EOF
}

linux_build=$top/build windows_build=$top/build-windows
runs=5 work="" timeout=600 trace=1 keep=0 drivers=2000
while [ $# -gt 0 ]; do
  case $1 in
    --linux) need_value "$@"; linux_build=$2; shift ;;
    --windows) need_value "$@"; windows_build=$2; shift ;;
    --runs) need_value "$@"; runs=$2; shift ;;
    --work) need_value "$@"; work=$2; shift ;;
    --timeout) need_value "$@"; timeout=$2; shift ;;
    --no-trace) trace=0 ;;
    --keep) keep=1 ;;
    -h|--help) usage; exit 0 ;;
    *) world_option "$@" || { echo "unknown option: $1" >&2; usage >&2; exit 64; }; shift ;;
  esac
  shift
done
require_numbers "$runs" "$drivers" "$fonts" "$makers" "$models" "$candidates" "$entries" "$seed" \
  "$timeout"
if [ "$runs" -lt 1 ] || [ "$drivers" -lt 1 ]; then
  echo "need --runs >= 1 and --drivers >= 1" >&2
  exit 64
fi
command -v wine >/dev/null || { echo "wine is needed" >&2; exit 69; }
[ "$trace" = 0 ] || command -v strace >/dev/null ||
  { echo "strace is needed (or --no-trace)" >&2; exit 69; }
linux_build=$(realpath -m "$linux_build")
windows_build=$(realpath -m "$windows_build")
for program in "$linux_build/prtupg" "$windows_build/prtupg.exe"; do
  [ -f "$program" ] || { echo "no build at $program (build it first)" >&2; exit 66; }
done

# The program's runs see only the drives of their world (C and A in its
# folder) and find the extractor beside the program.
for v in $(compgen -e | grep '^DOSDRIVE_' || true); do unset "$v"; done
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC WINEDEBUG=-all
export PATH="$linux_build:$PATH"
export WINEPATH="Z:${windows_build//\//\\}"
export WINEPREFIX=${PRTUPG_WINEPREFIX:-$windows_build/wine-prefix}
work=$(realpath -m "${work:-$windows_build/wine-bench-work}")
mkdir -p "$work"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX (not timed)"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
wineserver -p 2>/dev/null || true  # one already running serves as well
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "The Windows build under Wine against the Linux build"
echo "  linux:   $linux_build/prtupg"
echo "  windows: $windows_build/prtupg.exe (Wine $(wine --version 2>/dev/null), prefix $WINEPREFIX)"
echo "  work:    $work ($(df -PT "$work" | awk 'NR == 2 { print $2 }') file system)"
rm -rf "$work/world" "$work/runs"
python3 "$here/generate_world.py" "$work/world" --drivers "$drivers" --fonts "$fonts" \
  --makers "$makers" --models "$models" --candidates "$candidates" --list-entries "$entries" \
  --seed "$seed" | sed "s|^$work/||; s|^|  |"
echo

# The copies stay until every run is done (see run_bench.sh: deleting many
# files just before a run slows the next run's creations on some file
# systems).
mkdir -p "$work/runs"
fresh_copy() {  # name
  copy=$work/runs/$1
  cp -a "$work/world" "$copy"
  sync
}

# The command words of each build's run (taken by name below).
# shellcheck disable=SC2034
linux_command=("$linux_build/prtupg")
# shellcheck disable=SC2034
windows_command=(wine "$windows_build/prtupg.exe")

# Fails the script when the run in the copy did not convert every driver.
check_run() {  # build, status, out file
  count_converted "$copy/C/QUILLDIR"
  if { [ "$2" != 0 ] && [ "$2" != 2 ]; } || [ "$converted" != "$drivers" ]; then
    echo "the $1 run in $copy did not convert every driver (status $2, $converted of" \
      "$drivers); its screen is in $3" >&2
    exit 1
  fi
}

results=$work/results.txt
: >"$results"
for ((round = 1; round <= runs; round++)); do
  order=(linux windows)
  [ $((round % 2)) = 0 ] && order=(windows linux)
  line="  round $round"
  for build in "${order[@]}"; do
    fresh_copy "$round-$build"
    declare -n command=${build}_command
    read -r secs _ status _ _ < <(timed "$copy" "$work/$round-$build.out" "$timeout" \
      "${command[@]}" C: A:)
    check_run "$build" "$status" "$work/$round-$build.out"
    echo "$build $secs" >>"$results"
    line+=$(printf '  %-7s %7.3f s' "$build" "$secs")
  done
  echo "$line"
done
python3 - "$results" <<'EOF'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    build, secs = line.split()
    times.setdefault(build, []).append(float(secs))
linux, windows = (statistics.median(times[b]) for b in ("linux", "windows"))
print("  median  linux   %7.3f s  windows %7.3f s" % (linux, windows))
print("  the Windows build takes %.2f times the Linux build's time" % (windows / linux))
EOF

if [ "$trace" = 1 ]; then
  echo
  echo "File calls per driver (host system calls naming the world's files and folders):"
  for build in linux windows; do
    fresh_copy "traced-$build"
    # The Windows run starts a Wine server of its own, which strace follows.
    if [ "$build" = windows ]; then
      wineserver -k 2>/dev/null || true
      wineserver -w || true
    fi
    status=0
    declare -n command=${build}_command
    (cd "$copy" && strace -f -y -qq -o "$work/$build.strace" "${command[@]}" C: A: \
      </dev/null >"$work/traced-$build.out" 2>&1) || status=$?
    check_run "$build" "$status" "$work/traced-$build.out"
  done
  python3 - "$work" "$drivers" <<'EOF'
import re, sys
work, drivers = sys.argv[1], int(sys.argv[2])
families = (
    ("opens", "open openat openat2 creat"),
    ("stats", "stat lstat fstat newfstatat statx statfs fstatfs readlink readlinkat access "
              "faccessat faccessat2"),
    ("listings", "getdents getdents64"),
    ("xattrs", "getxattr fgetxattr lgetxattr setxattr fsetxattr removexattr fremovexattr"),
    ("names", "rename renameat renameat2 unlink unlinkat mkdir rmdir link linkat"),
    ("syncs", "fsync fdatasync syncfs"),
    ("data", "read pread64 write pwrite64 lseek ftruncate fchmod fallocate"),
)
family_of = {call: name for name, calls in families for call in calls.split()}
call = re.compile(r"^\d+\s+([a-z_0-9]+)\(")
counts = {}
for build in ("linux", "windows"):
    world = "%s/runs/traced-%s" % (work, build)
    tally = counts[build] = {}
    for line in open("%s/%s.strace" % (work, build), errors="replace"):
        found = call.match(line)
        if not found or world not in line:
            continue
        family = family_of.get(found.group(1), "others")
        tally[family] = tally.get(family, 0) + 1
print("  %-10s %10s %10s" % ("", "linux", "windows"))
for family in [name for name, _ in families] + ["others"]:
    print("  %-10s %10.2f %10.2f" % (family, counts["linux"].get(family, 0) / drivers,
                                     counts["windows"].get(family, 0) / drivers))
print("  %-10s %10.2f %10.2f" % ("all", sum(counts["linux"].values()) / drivers,
                                 sum(counts["windows"].values()) / drivers))
EOF
fi

if [ "$keep" = 0 ]; then
  rm -rf "$work/world" "$work/runs" "$work"/*.strace
fi
