# A reader that goes away: `prtupg C: A: | head -n 1` must finish the run
# exactly as a run with its output on /dev/null does.
source "$(dirname "$0")/lib/common.sh"

# Every file under the world with its contents, for comparing two worlds.
tree_of() {  # tree_of DIR
  (cd "$1" && find . -type f | LC_ALL=C sort | while read -r f; do
    printf '%s %s\n' "$f" "$(sha1sum <"$f" | cut -d' ' -f1)"
  done)
}

python3 "$SOURCE_DIR/tests/e2e/lib/driver_world.py" "$WORK/template" --drivers 40 --fetch
for cut in piped quiet; do cp -R "$WORK/template" "$WORK/$cut"; done

(cd "$WORK/piped" && PATH="$BIN_DIR:/usr/bin:/bin" "$PRTUPG" C: A: </dev/null | head -n 1 >/dev/null
  echo "${PIPESTATUS[0]}" >"$WORK/piped.status")
(cd "$WORK/quiet" && PATH="$BIN_DIR:/usr/bin:/bin" "$PRTUPG" C: A: </dev/null >/dev/null
  echo $? >"$WORK/quiet.status")

check_eq "status of the piped run" "$(cat "$WORK/quiet.status")" "$(cat "$WORK/piped.status")"
check "the piped run left what the quiet run left" \
  diff <(tree_of "$WORK/quiet") <(tree_of "$WORK/piped")
check "the run got as far as its log" test -s "$WORK/piped/C/QUILLDIR/DRVERR.LST"
finish
