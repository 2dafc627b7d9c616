#!/usr/bin/env bash
# Measures a PRTUPG run against the best-effort exchange floor on a
# journaled ext4 file system and on tmpfs, and its processor time and peak
# memory, on generated worlds (bench/generate_world.py).
#
# Run as root, it makes both file systems itself: an ext4 image (with its
# journal, as mkfs.ext4 makes it) mounted through a loop device, and a
# tmpfs, each in the work folder, and removes them at the end. Without
# root, or with --here, it measures on the work folder's own file system
# alone. With --disk it measures there too, beside the two.
#
# In each round, on each file system in turn, it runs the program on the
# base world and on the large world (four times the drivers), and the
# exchange floor (bench/io_floor.cc) on the base world once for each count
# of writing and removing threads; the round's floor is the fastest of
# them. Every run gets a fresh copy of its world. Figures are medians of
# the rounds (at least 4):
#
#   time / floor            the program's time over the best-effort floor
#   CPU per driver          user + system time of the program, per driver
#   peak memory             of the base world and of the large one
#   large / base            time and peak memory of four times the drivers
#
# Targets: at most 1.6 times the floor on ext4 and 3.5 on tmpfs, at most
# 120 us of CPU per driver on tmpfs, the large world within 4.3 times the
# time and 1.3 times the peak memory. It exits 0 whatever the figures
# unless --check is given; then 1 when one fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=bench/bench_lib.sh
. "$here/bench_lib.sh"

usage() {
  cat <<EOF
usage: $0 [options]
  --prtupg PATH      the program to measure (default: $top/build/prtupg)
  --rounds N         alternating rounds, at least 4 (default 5)
  --here             measure on the work folder's file system only
  --disk             measure on the work folder's file system too
  --check            exit 1 when a figure misses its target
  --work DIR         work folder (default: floor-work beside the program)
  --size MB          size of the ext4 image and the tmpfs (default 4096)
  --threads LIST     writer:remover thread counts the floor tries
                     (default "1:1 4:4 4:16 4:32")
  --drivers N --fonts N --makers N --models N --candidates N
  --list-entries N --seed N
                     the base world (defaults 2000, 40, 200, 10, 150, 100, 1)
EOF
}

prtupg=$top/build/prtupg
rounds=5 here_only=0 disk=0 check=0 work="" size=4096 drivers=2000
threads="1:1 4:4 4:16 4:32"
while [ $# -gt 0 ]; do
  case $1 in
    --prtupg) need_value "$@"; prtupg=$2; shift ;;
    --rounds) need_value "$@"; rounds=$2; shift ;;
    --here) here_only=1 ;;
    --disk) disk=1 ;;
    --check) check=1 ;;
    --work) need_value "$@"; work=$2; shift ;;
    --size) need_value "$@"; size=$2; shift ;;
    --threads) need_value "$@"; threads=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) world_option "$@" || { echo "unknown option: $1" >&2; usage >&2; exit 64; }; shift ;;
  esac
  shift
done
require_numbers "$rounds" "$size" "$drivers" "$fonts" "$makers" "$models" "$candidates" \
  "$entries" "$seed"
if [ "$rounds" -lt 4 ] || [ "$drivers" -lt 2 ]; then
  echo "need --rounds >= 4 and --drivers >= 2" >&2; exit 64
fi

use_program
use_work_folder floor-work
build_floor

# The file systems: name and folder.
declare -A places
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work/fs" "$work/ext4.img" "$work/worlds"
}
trap cleanup EXIT
if [ "$here_only" = 0 ] && [ "$(id -u)" = 0 ]; then
  mkdir -p "$work/fs/ext4" "$work/fs/tmpfs"
  truncate -s "${size}M" "$work/ext4.img"
  mkfs.ext4 -q -F "$work/ext4.img"
  mount -o loop "$work/ext4.img" "$work/fs/ext4"
  mounts+=("$work/fs/ext4")
  mount -t tmpfs -o "size=${size}m" tmpfs "$work/fs/tmpfs"
  mounts+=("$work/fs/tmpfs")
  places[ext4]=$work/fs/ext4 places[tmpfs]=$work/fs/tmpfs
  order=(ext4 tmpfs)
  if [ "$disk" = 1 ]; then
    mkdir -p "$work/fs/disk"
    places[disk]=$work/fs/disk
    order+=(disk)
  fi
else
  [ "$here_only" = 1 ] || echo "(not root: measuring on the work folder's file system only)"
  mkdir -p "$work/fs/disk"
  places[disk]=$work/fs/disk
  order=(disk)
fi

large=$(( drivers * 4 ))
common="--fonts $fonts --makers $makers --models $models --candidates $candidates"
common="$common --list-entries $entries --seed $seed"
echo "PRTUPG against the best-effort exchange floor"
echo "  program: $prtupg"
for fs in "${order[@]}"; do
  echo "  $fs: ${places[$fs]} ($(df -PT "${places[$fs]}" | awk 'NR == 2 { print $2 }'))"
done
echo "  rounds:  $rounds; floor thread counts (writers:removers): $threads"
# shellcheck disable=SC2086
python3 "$here/generate_world.py" "$work/worlds/base" --drivers "$drivers" $common |
  sed "s|^$work/worlds/|  world |"
# shellcheck disable=SC2086
python3 "$here/generate_world.py" "$work/worlds/large" --drivers "$large" $common |
  sed "s|^$work/worlds/|  world |"
echo

# A fresh copy of the world in the file system, as $copy.
fresh_copy() {  # file system, world
  copy=${places[$1]}/run
  rm -rf "$copy"
  cp -a "$work/worlds/$2" "$copy"
  sync
}

results=$work/results.txt
: > "$results"
shopt -s nullglob
inputs=("$work/worlds/base/C/QUILLDIR"/*.DRV)
shopt -u nullglob
out_bytes=$(cat "${inputs[@]}" | wc -c) out_files=${#inputs[@]}
for (( round = 1; round <= rounds; round++ )); do
  for fs in "${order[@]}"; do
    for w in base large; do
      fresh_copy "$fs" "$w"
      read -r secs kb status user sys < <(timed "$copy" "$work/run.out" 900 "$prtupg" C: A:)
      count_converted "$copy/C/QUILLDIR"
      want=$drivers
      [ "$w" = large ] && want=$large
      if [ "$w" = base ] && [ "$converted" -gt 0 ]; then
        out_bytes=$(cat "${drv[@]}" | wc -c) out_files=${#drv[@]}
      fi
      echo "$fs $w $secs $kb $status $user $sys $converted $want" >> "$results"
      printf '  round %d  %-6s %-6s %7.3f s (user %6.3f, sys %6.3f) %7d KB  status %s  converted %s/%s\n' \
        "$round" "$fs" "$w" "$secs" "$user" "$sys" "$kb" "$status" "$converted" "$want"
    done
    for t in $threads; do
      fresh_copy "$fs" base
      read -r secs kb status user sys < <(timed "$copy" "$work/floor.out" 300 "$floor_bin" \
        exchange C/QUILLDIR C/QUILLDIR "$out_bytes" "$out_files" "${t%%:*}" "${t##*:}")
      echo "$fs floor-$t $secs $kb $status $user $sys $out_files $out_files" >> "$results"
      printf '  round %d  %-6s floor %-5s %7.3f s (user %6.3f, sys %6.3f)  status %s\n' \
        "$round" "$fs" "$t" "$secs" "$user" "$sys" "$status"
    done
    rm -rf "${places[$fs]}/run"
  done
done
echo

set +e
python3 - "$results" "$drivers" "$rounds" "$check" "${order[@]}" <<'EOF'
import statistics, sys
path, drivers, rounds, check = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
order = sys.argv[5:]
runs = {}
for line in open(path):
    fs, w, secs, kb, status, user, system, converted, want = line.split()
    runs.setdefault((fs, w), []).append({"secs": float(secs), "kb": int(kb), "status": status,
                                         "cpu": float(user) + float(system),
                                         "ok": converted == want})
def median(fs, w, key):
    return statistics.median(r[key] for r in runs[(fs, w)])
rows, failed = [], False
def figure(name, value, target=None, ok=True):
    global failed
    rows.append((name, value, target or "-", "" if target is None else ("PASS" if ok else "FAIL")))
    failed = failed or not ok
limits = {"ext4": 1.6, "tmpfs": 3.5}
for fs in order:
    floors = [w for (f, w) in runs if f == fs and w.startswith("floor-")]
    # The round's floor: its fastest thread count.
    best = [min(runs[(fs, w)][i]["secs"] for w in floors) for i in range(rounds)]
    floor = statistics.median(best)
    fastest = {}
    for i in range(rounds):
        w = min(floors, key=lambda w: runs[(fs, w)][i]["secs"])
        fastest[w] = fastest.get(w, 0) + 1
    base, large = median(fs, "base", "secs"), median(fs, "large", "secs")
    ratio = base / floor if floor > 0 else float("inf")
    limit = limits.get(fs)
    figure("%s: time / best-effort floor" % fs, "%.2fx (%.3f s / %.3f s; fastest %s)" % (
        ratio, base, floor, ", ".join("%s x%d" % kv for kv in sorted(fastest.items()))),
        None if limit is None else "<= %g" % limit, limit is None or ratio <= limit)
    cpu = median(fs, "base", "cpu") / drivers * 1e6
    figure("%s: CPU per driver (user + sys)" % fs, "%.0f us" % cpu,
           "<= 120 us" if fs == "tmpfs" else None, fs != "tmpfs" or cpu <= 120)
    kb_base, kb_large = median(fs, "base", "kb"), median(fs, "large", "kb")
    figure("%s: peak memory %d / %d drivers" % (fs, drivers, 4 * drivers),
           "%d KB / %d KB" % (kb_base, kb_large))
    figure("%s: %d drivers / %d: time" % (fs, 4 * drivers, drivers), "%.2fx" % (large / base),
           "<= 4.3", large / base <= 4.3)
    figure("%s: %d drivers / %d: peak memory" % (fs, 4 * drivers, drivers),
           "%.2fx" % (kb_large / kb_base), "<= 1.3", kb_large / kb_base <= 1.3)
    ok = all(r["status"] in ("0", "2") and r["ok"] for w in ("base", "large") for r in runs[(fs, w)])
    ok = ok and all(r["status"] == "0" for w in floors for r in runs[(fs, w)])
    figure("%s: every driver converted, floors done" % fs, "yes" if ok else "no", "yes", ok)
width = max(len(r[0]) for r in rows)
print("%-*s  %-44s %-10s %s" % (width, "Figure (medians of %d rounds)" % rounds, "Value", "Target",
                                "Result"))
for name, value, target, result in rows:
    print("%-*s  %-44s %-10s %s" % (width, name, value, target, result))
sys.exit(1 if failed and check else 0)
EOF
rc=$?
set -e
exit "$rc"
