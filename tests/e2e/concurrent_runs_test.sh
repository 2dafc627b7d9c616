# Two runs at once on one driver directory: the second is refused and
# changes nothing, and no driver is ever lost.
source "$(dirname "$0")/lib/common.sh"

check "two runs on one driver directory lose no driver" \
  python3 "$SOURCE_DIR/tests/e2e/lib/concurrent_runs.py" "$PRTUPG" "$BIN_DIR" "$WORK"
finish
