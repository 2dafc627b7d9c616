# shellcheck shell=bash disable=SC2034
# Shared by the scripts of bench/ (sourced): the sizes of the world as
# options, the program to measure, and the count of converted drivers.

# The base world's sizes but the drivers, which each script sets.
fonts=40 makers=200 models=10 candidates=150 entries=100 seed=1

# The caller defines usage.
need_value() { [ $# -ge 2 ] || { echo "$1 needs a value" >&2; usage >&2; exit 64; }; }

# Takes one option of the world's sizes with its value; fails for any other.
world_option() {
  case $1 in
    --drivers) need_value "$@"; drivers=$2 ;;
    --fonts) need_value "$@"; fonts=$2 ;;
    --makers) need_value "$@"; makers=$2 ;;
    --models) need_value "$@"; models=$2 ;;
    --candidates) need_value "$@"; candidates=$2 ;;
    --list-entries) need_value "$@"; entries=$2 ;;
    --seed) need_value "$@"; seed=$2 ;;
    *) return 1 ;;
  esac
}

# Checks that every argument is a whole number.
require_numbers() {
  for n in "$@"; do
    [[ $n =~ ^[0-9]+$ ]] || { echo "not a number: $n" >&2; exit 64; }
  done
}

# Makes $prtupg an absolute path and sets build_dir to its folder; the
# program's runs see only the drives of their world (C and A in its folder)
# and find the extractor beside the program.
use_program() {
  [ -x "$prtupg" ] || { echo "no program at $prtupg (build it, or give --prtupg)" >&2; exit 66; }
  prtupg=$(cd "$(dirname "$prtupg")" && pwd)/$(basename "$prtupg")
  build_dir=$(dirname "$prtupg")
  for v in $(compgen -e | grep '^DOSDRIVE_' || true); do unset "$v"; done
  export PATH="$build_dir:$PATH"
}

# Creates the work folder (default: the given name beside the program) and
# makes $work its absolute path.
use_work_folder() {  # default name
  work=${work:-$build_dir/$1}
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
}

# Counts the drivers of a driver directory after a run: sets drv to its
# .DRV files, untouched to those the program did not rewrite and converted
# to the others.
count_converted() {  # driver directory
  shopt -s nullglob
  drv=("$1"/*.DRV)
  shopt -u nullglob
  # The generator begins every driver with a comment line, which the
  # program's writer never writes: a .DRV that still has it is unconverted.
  untouched=0
  [ ${#drv[@]} -eq 0 ] || untouched=$({ grep -l -F '.. Printer driver' "${drv[@]}" || true; } | wc -l)
  converted=$(( ${#drv[@]} - untouched ))
}

# Runs a command in a folder with standard input from /dev/null and standard
# output to a file; prints "seconds peak_kb status user sys". Processor time
# (user and system, to the microsecond) comes from getrusage of the
# children, peak memory from /usr/bin/time, whose own small size is all that
# a fork before the exec can add; without it, from getrusage, which then
# counts the size of this Python launcher as well (about 10 MB).
timer_py='
import os, resource, signal, subprocess, sys, threading, time
cwd, out, limit, cmd = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
memfile = out + ".kb"
gnu_time = os.access("/usr/bin/time", os.X_OK)
if gnu_time:
    cmd = ["/usr/bin/time", "-f", "%M %U %S", "-o", memfile] + cmd
with open(os.devnull, "rb") as stdin, open(out, "wb") as stdout:
    start = time.monotonic()
    child = subprocess.Popen(cmd, cwd=cwd, stdin=stdin, stdout=stdout,
                             stderr=subprocess.STDOUT, start_new_session=True)
    # A plain wait: a wait with a timeout polls, which would round the times.
    expired = []
    def expire():
        expired.append(1)
        os.killpg(child.pid, signal.SIGKILL)
    timer = threading.Timer(limit, expire)
    timer.start()
    status = child.wait()
    seconds = time.monotonic() - start
    timer.cancel()
    if expired:
        status = "timeout"
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
kb, user, system = usage.ru_maxrss, usage.ru_utime, usage.ru_stime
if gnu_time:
    try:
        kb = int(open(memfile).read().split()[-3])
    except (OSError, ValueError, IndexError):
        kb = 0
print("%.4f %d %s %.4f %.4f" % (seconds, kb, status, user, system))
'
timed() { python3 -c "$timer_py" "$@"; }

# Builds the I/O floor program (bench/io_floor.cc) as $floor_bin in the work
# folder when it is missing or older than its source.
build_floor() {
  floor_bin=$work/io_floor
  if [ ! -x "$floor_bin" ] || [ "$here/io_floor.cc" -nt "$floor_bin" ]; then
    g++ -O2 -std=c++17 -pthread -o "$floor_bin" "$here/io_floor.cc"
  fi
}
