# Shared by pkxarc's end-to-end scripts: a scratch directory removed on exit,
# pass and fail counters, and running pkxarc in a directory.
# The scripts exit 77 (ctest's SKIP_RETURN_CODE) when a tool they need is
# missing, so that a test that could not run never shows as passed.
set -u

readonly SKIPPED=77

# Sets PKXARC and TESTPACK from the script's arguments.
take_programs() {
  if [ $# -ne 2 ]; then
    echo "usage: $0 PKXARC PKXARC_TESTPACK"
    exit 2
  fi
  PKXARC=$(realpath "$1")
  TESTPACK=$(realpath "$2")
}

# Archive dates are local time: use a zone with an offset and summer time, so
# that reading them as UTC would show.
export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
export LC_ALL=C

skip() {
  echo "skipped: $*"
  exit "$SKIPPED"
}

need_tools() { # TOOL...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pkxarc-e2e.XXXXXX")
MOUNTED=""
cleanup() {
  cd /
  if [ -n "$MOUNTED" ]; then
    umount "$MOUNTED" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}
expect() { # DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then ok; else bad "$what"; fi
}

# Prints the counts; the script's status is 0 only when nothing failed.
finish() { # NAME
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Runs pkxarc in directory $1 on archive $2 with the patterns that follow
# (default *.*); sets $status and keeps its output in $WORK/out.txt.
run_pkxarc() {
  local dir=$1 archive=$2
  shift 2
  [ $# -gt 0 ] || set -- '*.*'
  mkdir -p "$dir"
  (cd "$dir" && "$PKXARC" -r "$archive" "$@" </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt")
  status=$?
  if [ -s "$WORK/err.txt" ]; then
    bad "pkxarc wrote to standard error: $(head -c 200 "$WORK/err.txt")"
  fi
}

listing() { (cd "$1" && ls -A | tr '\n' ' '); }
