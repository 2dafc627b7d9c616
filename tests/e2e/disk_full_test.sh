# The whole run on a small real file system (a tmpfs) that fills at each
# possible point in turn: no driver lost or half-written, the promised
# outcome at each point, and a re-run with room that completes.
source "$(dirname "$0")/lib/common.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: mounting the small file system needs root"
  exit 77
fi
disk="$WORK/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=4m,mode=0755 prtupg-disk-full "$disk" 2>/dev/null; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi
cleanup_hooks+=("umount '$disk'")

# The program alone, so that it runs the wrapper the sweep puts on PATH.
check "no driver lost on a full disk, the promised outcome at every point" \
  python3 "$SOURCE_DIR/tests/e2e/lib/disk_full_sweep.py" "$(program_alone)" "$PKXARC" "$disk" "$WORK/sweep"
finish
