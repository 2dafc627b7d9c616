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
