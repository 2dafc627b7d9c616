# Shared helpers of the whole-program tests. Each test script is run as
#   bash NAME_test.sh PRTUPG_BINARY PKXARC_BINARY SOURCE_DIR
set -uo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC

PRTUPG=$(realpath "$1")
PKXARC=$(realpath "$2")
SOURCE_DIR=$(realpath "$3")
BIN_DIR=$(dirname "$PKXARC")

failures=0
passes=0
WORK=$(mktemp -d /tmp/prtupg-e2e.XXXXXX)
cleanup_hooks=()
cleanup() {
  for hook in "${cleanup_hooks[@]+"${cleanup_hooks[@]}"}"; do eval "$hook"; done
  rm -rf "$WORK"
}
trap cleanup EXIT

pass() { passes=$((passes + 1)); }
fail() {
  failures=$((failures + 1))
  echo "FAIL: $*" >&2
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass; else fail "$what"; fi
}
check_eq() {  # check_eq DESCRIPTION EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then pass; else fail "$1: expected [$2], got [$3]"; fi
}
# Compares the text with tests/e2e/golden/NAME; UPDATE_GOLDEN=1 writes the
# file anew from it.
compare_golden() {  # compare_golden NAME TEXT
  local golden="$SOURCE_DIR/tests/e2e/golden/$1"
  if [ -n "${UPDATE_GOLDEN:-}" ]; then
    printf '%s\n' "$2" >"$golden"
    echo "wrote $golden"
  fi
  check_eq "golden $1" "$(cat "$golden")" "$2"
}
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit $?
}

# A fresh sample world in $1: the bundled drives C: and A: with the support
# files' times set to the catalogue's stamps.
make_sample_world() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -R "$SOURCE_DIR/examples/C" "$SOURCE_DIR/examples/A" "$dir/"
  touch -d '1991-06-01 12:00:00' "$dir"/C/QUILLDIR/PRINTER.MFG "$dir"/C/QUILLDIR/EPSFONT.FFF
}

# Runs prtupg in $1 with the remaining arguments, standard input from
# $STDIN_TEXT (empty by default), the extractor on PATH. Sets STATUS and
# OUTPUT (the transcript); standard error lands in $WORK/stderr.
run_prtupg_in() {
  local dir=$1
  shift
  OUTPUT=$(cd "$dir" && printf '%s' "${STDIN_TEXT:-}" |
    PATH="$BIN_DIR:/usr/bin:/bin" timeout 60 "$PRTUPG" "$@" 2>"$WORK/stderr")
  STATUS=$?
}
