#!/usr/bin/env bash
# Measures a PRTUPG run against the I/O floors and against itself at larger
# scales, on generated worlds (bench/generate_world.py).
#
# Every timed run gets a fresh copy of its world, on the file system of the
# work folder. The rounds alternate: in each round the program runs once on
# every world and each I/O floor (bench/io_floor.cc) once on the base world,
# reading the world's driver directory once and writing as many bytes in as
# many files as the program's last base run wrote. The floors differ in how
# they make the files durable:
#
#   each        each file fsynced as it is written, then the folder
#   per-file    every file written, then each fsynced, then the folder
#   batched     every file written, then one syncfs, then the folder
#   exchange    as batched, the files written as NAME.$$$ beside the
#               drivers, then every NAME.DRV removed and every NAME.$$$
#               renamed to NAME.DRV, and the folder synced again: the
#               directory work of putting converted drivers in place
#
# Figures are medians over the rounds:
#
#   program / each floor          total time at the base scale      <= 3
#   program / per-file floor      total time at the base scale      <= 1.0
#   program / batched floor       total time at the base scale      <= 2.5
#   program / exchange floor      total time at the base scale      (shown)
#   twice the drivers             time ratio                        <= 2.1
#   four times PRINTER.MFG        time ratio (makers x 4)           <= 1.3
#   four times the candidates     time ratio (font files x 4)       <= 2.5
#   peak memory                   half against twice the drivers    within 10 %
#
# and every program run must exit with 0 or 2 and leave every driver
# converted: as many .DRV files as drivers, each rewritten by the program.
# Beside each time ratio it shows the ratios of processor time in the
# program (user) and in the kernel for it (sys), which waits for the disk
# do not blur: they tell the growth of the work itself.
#
# On ext4 without a journal, creating a file passes over every inode freed
# in the last minutes, so each run's deletions slow the next run's file
# creation by an amount that varies; the sys times show it. A work folder
# on a file system with a journal (--work) gives steadier figures.
#
# Exits 0 whatever the figures (it is a measurement) unless --check is
# given; then it exits 1 when a figure fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
# shellcheck source=bench/bench_lib.sh
. "$here/bench_lib.sh"

usage() {
  cat <<EOF
usage: $0 [options]
  --prtupg PATH      the program to measure (default: $top/build/prtupg)
  --quick            small scale for routine use: 200 drivers, 2 rounds
  --check            exit 1 when a figure fails its target
  --runs N           rounds of alternating runs (default 5; 2 with --quick)
  --work DIR         work folder (default: bench-work beside the program)
  --keep             keep the generated worlds and the copy of every run
  --timeout SECONDS  limit of one program run (default 900)
  --drivers N --fonts N --makers N --models N --candidates N
  --list-entries N --seed N
                     the base world (defaults 2000, 40, 200, 10, 150, 100, 1)
EOF
}

prtupg=$top/build/prtupg
quick=0 check=0 keep=0 runs="" work="" timeout=900 drivers=""
while [ $# -gt 0 ]; do
  case $1 in
    --prtupg) need_value "$@"; prtupg=$2; shift ;;
    --quick) quick=1 ;;
    --check) check=1 ;;
    --keep) keep=1 ;;
    --runs) need_value "$@"; runs=$2; shift ;;
    --work) need_value "$@"; work=$2; shift ;;
    --timeout) need_value "$@"; timeout=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) world_option "$@" || { echo "unknown option: $1" >&2; usage >&2; exit 64; }; shift ;;
  esac
  shift
done
if [ "$quick" = 1 ]; then
  drivers=${drivers:-200}
  runs=${runs:-2}
fi
drivers=${drivers:-2000}
runs=${runs:-5}
require_numbers "$runs" "$drivers" "$fonts" "$makers" "$models" "$candidates" "$entries" "$seed" \
  "$timeout"
if [ "$runs" -lt 1 ] || [ "$drivers" -lt 2 ]; then
  echo "need --runs >= 1 and --drivers >= 2" >&2; exit 64
fi

use_program
use_work_folder bench-work

build_floor


# World name, generator options, driver count.
worlds=(base doubled makers4 cands4 halved)
declare -A wopts wdrivers
half=$(( drivers / 2 ))
common="--fonts $fonts --models $models --list-entries $entries --seed $seed"
wopts[base]="--drivers $drivers --makers $makers --candidates $candidates $common"
wopts[doubled]="--drivers $(( drivers * 2 )) --makers $makers --candidates $candidates $common"
wopts[makers4]="--drivers $drivers --makers $(( makers * 4 )) --candidates $candidates $common"
wopts[cands4]="--drivers $drivers --makers $makers --candidates $(( candidates * 4 )) $common"
wopts[halved]="--drivers $half --makers $makers --candidates $candidates $common"
wdrivers=([base]=$drivers [doubled]=$(( drivers * 2 )) [makers4]=$drivers [cands4]=$drivers [halved]=$half)

echo "PRTUPG benchmark"
echo "  program: $prtupg"
echo "  work:    $work ($(df -PT "$work" | awk 'NR == 2 { print $2 }') file system)"
echo "  rounds:  $runs, each: the program on every world, the I/O floors on the base world"
echo
for w in "${worlds[@]}"; do
  # shellcheck disable=SC2086
  python3 "$here/generate_world.py" "$work/worlds/$w" ${wopts[$w]} | sed "s|^$work/worlds/|  world |"
done
echo

# Result name and io_floor mode of each floor.
declare -A floor_modes=([floor]=each [pfloor]=per-file [bfloor]=batched [xfloor]=exchange)
results=$work/results.txt
: > "$results"
# The copies stay until every run is done: deleting thousands of files just
# before a timed run slows down the creation of files in it on some file
# systems (ext4 without a journal passes over every inode freed in the last
# minute when it allocates one), which would blur every figure.
copies=$work/runs
rm -rf "$copies"
mkdir -p "$copies"
fresh_copy() {  # world, round
  copy=$copies/$2-$1
  cp -a "$work/worlds/$1" "$copy"
  sync
}

# Until a base run has converted drivers, the floors write the input
# drivers' bytes (the output of a run is about as large).
shopt -s nullglob
inputs=("$work/worlds/base/C/QUILLDIR"/*.DRV)
shopt -u nullglob
out_bytes=$(cat "${inputs[@]}" | wc -c) out_files=${#inputs[@]} out_kind="input drivers"
for (( round = 1; round <= runs; round++ )); do
  for w in base floor pfloor bfloor xfloor "${worlds[@]:1}"; do
    if [ -n "${floor_modes[$w]:-}" ]; then
      fresh_copy base "$round-$w"
      read -r secs kb status user sys < <(timed "$copy" "$work/$w.out" 120 \
        "$floor_bin" "${floor_modes[$w]}" C/QUILLDIR C/QUILLDIR "$out_bytes" "$out_files")
      echo "$w $secs $kb $status $user $sys $out_files $out_files" >> "$results"
      printf '  round %d  %-8s %7.3f s (user %5.2f, sys %5.2f) %7d KB  status %s  wrote %s bytes in %s files (as the %s), %s\n' \
        "$round" "$w" "$secs" "$user" "$sys" "$kb" "$status" "$out_bytes" "$out_files" "$out_kind" \
        "${floor_modes[$w]}"
      continue
    fi
    fresh_copy "$w" "$round"
    read -r secs kb status user sys < <(timed "$copy" "$work/$w.out" "$timeout" "$prtupg" C: A:)
    q=$copy/C/QUILLDIR
    count_converted "$q"
    shopt -s nullglob
    old=("$q"/*.OLD) tmp=("$q"/*.\$\$\$)
    shopt -u nullglob
    if [ "$w" = base ] && [ "$converted" -gt 0 ]; then
      out_bytes=$(cat "${drv[@]}" | wc -c)
      out_files=${#drv[@]}
      out_kind="converted drivers"
    fi
    echo "$w $secs $kb $status $user $sys $converted ${wdrivers[$w]}" >> "$results"
    note=""
    if [ "$converted" != "${wdrivers[$w]}" ] || { [ "$status" != 0 ] && [ "$status" != 2 ]; }; then
      note="  NOT CONVERTED: ${#drv[@]} .DRV ($untouched unchanged), ${#old[@]} .OLD, ${#tmp[@]} .\$\$\$"
      [ -f "$q/DRVERR.LST" ] && note="$note; log: $(tr -d '\r' < "$q/DRVERR.LST" | tail -n 6 | tr '\n' '|')"
    fi
    printf '  round %d  %-8s %7.3f s (user %5.2f, sys %5.2f) %7d KB  status %s  converted %s/%s%s\n' \
      "$round" "$w" "$secs" "$user" "$sys" "$kb" "$status" "$converted" "${wdrivers[$w]}" "$note"
  done
done
echo

set +e
python3 - "$results" "$drivers" "$half" "$check" <<'EOF'
import statistics, sys
path, drivers, half, check = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
runs = {}
for line in open(path):
    w, secs, kb, status, user, system, converted, expected = line.split()
    runs.setdefault(w, []).append({"secs": float(secs), "kb": int(kb), "status": status,
                                   "user": float(user), "sys": float(system),
                                   "ok": converted == expected})
def median(w, key):
    return statistics.median(r[key] for r in runs[w])
floors = ("floor", "pfloor", "bfloor", "xfloor")
program = [r for w, rs in runs.items() if w not in floors for r in rs]
statuses = sorted({r["status"] for r in program})
converted = all(r["status"] in ("0", "2") and r["ok"] for r in program)
floor_ok = all(r["status"] == "0" for w in floors for r in runs[w])

names = {"base": "%d drivers" % drivers, "floor": "floor: each", "pfloor": "floor: per-file",
         "bfloor": "floor: batched", "xfloor": "floor: exchange",
         "doubled": "%d drivers" % (2 * drivers),
         "makers4": "PRINTER.MFG x4", "cands4": "candidates x4", "halved": "%d drivers" % half}
print("%-16s %10s %-16s %8s %8s %10s" % ("World", "time", " fastest-slowest", "user", "sys",
                                        "peak KB"))
for w in ("base",) + floors + ("doubled", "makers4", "cands4", "halved"):
    secs = [r["secs"] for r in runs[w]]
    print("%-16s %9.3fs %7.3f-%-8.3f %7.2fs %7.2fs %10d" % (names[w], median(w, "secs"),
          min(secs), max(secs), median(w, "user"), median(w, "sys"), median(w, "kb")))
print()

rows = []
def figure(name, shown, target, ok, processor=""):
    rows.append((name, shown, target, "PASS" if ok else "FAIL", processor))
def ratio(a, b, key="secs"):
    return median(a, key) / median(b, key) if median(b, key) > 0 else float("inf")
for key, name, limit in (("floor", "each", "3"), ("pfloor", "per-file", "1.0"),
                         ("bfloor", "batched", "2.5")):
    r = ratio("base", key)
    figure("time / %s floor (%d drivers)" % (name, drivers), "%.2fx" % r, "<= " + limit,
           r <= float(limit))
# The directory work of the exchange on top of the batched floor: a measure
# of what the drivers' names cost on this file system, without a target.
rows.append(("time / exchange floor (%d drivers)" % drivers, "%.2fx" % ratio("base", "xfloor"),
             "-", "", "exchange floor %.2fx the batched" % ratio("xfloor", "bfloor")))
for key, name, limit in (("doubled", "twice the drivers: time ratio", 2.1),
                         ("makers4", "PRINTER.MFG x4: time ratio", 1.3),
                         ("cands4", "candidates x4: time ratio", 2.5)):
    r = ratio(key, "base")
    figure(name, "%.2fx" % r, "<= %g" % limit, r <= limit, "user %.2fx, sys %.2fx"
           % (ratio(key, "base", "user"), ratio(key, "base", "sys")))
low, high = median("halved", "kb"), median("doubled", "kb")
change = (high - low) / low if low else float("inf")
figure("peak memory %d -> %d drivers" % (half, 2 * drivers), "%+.1f%%" % (100 * change),
       "within 10%", abs(change) <= 0.10)
figure("every driver converted, status 0 or 2",
       "%s (status %s)" % ("yes" if converted else "no", "/".join(statuses)),
       "yes", converted and floor_ok)
width = max(len(row[0]) for row in rows)
print("%-*s  %-16s %-11s %-6s %s" % (width, "Figure", "Value", "Target", "Result", "processor time ratios"))
for name, shown, target, result, processor in rows:
    print("%-*s  %-16s %-11s %-6s %s" % (width, name, shown, target, result, processor))
failed = any(row[3] == "FAIL" for row in rows)
sys.exit(1 if failed and check else 0)
EOF
rc=$?
set -e

if [ "$keep" = 0 ]; then
  rm -rf "$work/worlds" "$copies"
fi
exit "$rc"
