# Each folder sync of a run over hundreds of drivers fails in turn (a
# library loaded with LD_PRELOAD fails it): each is a failed barrier, no
# NAME.DRV is removed after it, the run exits with 2, and every driver is
# present.
source "$(dirname "$0")/lib/common.sh"

shim="$BIN_DIR/libfolder_sync_fault.so"
if [ ! -f "$shim" ]; then
  echo "skipped: no $shim"
  exit 77
fi
check "a failed folder sync fails its barrier and loses no driver" \
  python3 "$SOURCE_DIR/tests/e2e/lib/folder_sync_sweep.py" "$PRTUPG" "$BIN_DIR" "$shim" "$WORK"
finish
