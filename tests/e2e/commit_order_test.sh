# The order of the durability steps of a whole run over hundreds of drivers,
# read from its system calls under strace: each converted driver's data
# synced, the file renamed into NAME.$$$, the folder fsynced, and only then
# NAME.DRV unlinked. The barriers of full batches run on threads of their
# own, which strace follows.
source "$(dirname "$0")/lib/common.sh"

if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "skipped: strace cannot trace here"
  exit 77
fi
drivers=300  # some are left as they are: at least three in four are replaced
world="$WORK/world"
python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import driver_world; \
driver_world.generate(sys.argv[2], int(sys.argv[3]), seed=7)" \
  "$SOURCE_DIR/tests/e2e/lib" "$world" "$drivers"
# LeakSanitizer cannot run under a tracer.
(cd "$world" && PATH="$BIN_DIR:/usr/bin:/bin" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  timeout 300 strace -f -yy -o "$WORK/trace" \
  -e trace=write,writev,pwrite64,syncfs,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat \
  "$PRTUPG" C: A: </dev/null >"$WORK/transcript" 2>"$WORK/stderr")
check_eq "the traced run's exit status" 0 $?
check "data synced, renamed into NAME.\$\$\$, folder fsynced, then NAME.DRV unlinked" \
  python3 "$SOURCE_DIR/tests/e2e/lib/commit_order_check.py" "$WORK/trace" \
  "$(realpath "$world")/C/QUILLDIR" $((drivers * 3 / 4))
finish
