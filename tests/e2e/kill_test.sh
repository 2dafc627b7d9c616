# The program killed with SIGKILL at random moments of runs over a large
# generated driver directory: after every kill each driver is still there,
# complete, under NAME.DRV, NAME.OLD or NAME.$$$, and a re-run completes the
# work. KILL_SWEEP=full runs the long sweep (200 kills of runs over 400
# drivers); the default is the bounded one that CI runs. KILL_SEED repeats
# a sweep.
source "$(dirname "$0")/lib/common.sh"

if [ "${KILL_SWEEP:-}" = full ]; then
  sweep=(--kills 200 --drivers 400 --time-limit 300)
else
  sweep=(--kills 40 --drivers 300 --time-limit 50)
fi
[ -n "${KILL_SEED:-}" ] && sweep+=(--seed "$KILL_SEED")

# A folder in memory when there is one: the runs are quicker, so the kills
# fall more densely; what a kill leaves behind is the same on any disk.
area=$WORK
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  area=$(mktemp -d /dev/shm/prtupg-kill.XXXXXX)
  cleanup_hooks+=("rm -rf '$area'")
fi

check "no driver lost or half-written under kills" \
  python3 "$SOURCE_DIR/tests/e2e/lib/kill_sweep.py" "$PRTUPG" "$BIN_DIR" "$area" "${sweep[@]}"
finish
