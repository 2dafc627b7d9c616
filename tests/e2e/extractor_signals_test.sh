# A terminating signal sent to the program alone (not its process group)
# while the extractor runs: the program passes it on, waits for the
# extractor (killing one that outlives the bound) and only then ends by the
# signal, holding its directory lock until then; a preview leaves no
# private folder in $TMPDIR, whenever the signal comes. And a preview
# removes the folders that previews whose process is gone left there.
source "$(dirname "$0")/lib/common.sh"

# A stand-in extractor that records its process id and working directory
# and sleeps, found on PATH by a copy of the program with none beside it;
# with EXTRACTOR_IGNORES set it ignores the terminating signals.
mkdir -p "$WORK/standin" "$WORK/tmp"
cat >"$WORK/standin/pkxarc" <<EOF
#!/bin/bash
pwd >"$WORK/extractor.cwd"
[ -n "\${EXTRACTOR_IGNORES:-}" ] && trap '' TERM INT HUP
echo \$\$ >"$WORK/extractor.pid"
exec sleep 30
EOF
chmod +x "$WORK/standin/pkxarc"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
running() { kill -0 "$1" 2>/dev/null; }

# Starts prtupg in the world $1 with the remaining arguments in the
# background, the stand-in first on PATH and the terminating signals at
# their defaults (a background job of a script ignores SIGINT), and waits
# until the extractor runs. Sets PID and EXTRACTOR.
start_until_extracting() {
  local dir=$1
  shift
  rm -f "$WORK/extractor.pid" "$WORK/extractor.cwd"
  (cd "$dir" && exec env --default-signal=INT,TERM,HUP PATH="$WORK/standin:/usr/bin:/bin" \
    TMPDIR="$WORK/tmp" "$(program_alone)" "$@" </dev/null >"$WORK/out" 2>"$WORK/stderr") &
  PID=$!
  EXTRACTOR=
  for _ in $(seq 1 100); do
    [ -s "$WORK/extractor.pid" ] && EXTRACTOR=$(cat "$WORK/extractor.pid") && return 0
    sleep 0.1
  done
  return 1
}

declare -A number=([INT]=2 [HUP]=1 [TERM]=15)
# command, signal, what the stand-in does with it
for case in "run TERM honours" "run INT honours" "run HUP honours" "run TERM ignores" \
  "run INT ignores" "preview TERM honours" "preview INT honours" "preview HUP honours" \
  "preview TERM ignores"; do
  read -r command signal behaviour <<<"$case"
  world="$WORK/world"
  make_sample_world "$world"
  arguments=(C: A:)
  [ "$command" = preview ] && arguments=(--preview C: A:)
  if [ "$behaviour" = ignores ]; then export EXTRACTOR_IGNORES=1; else unset EXTRACTOR_IGNORES; fi
  if ! start_until_extracting "$world" "${arguments[@]}"; then
    fail "$case: the extractor never started"
    kill -KILL "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    continue
  fi
  [ "$command" = preview ] && check "$case: the extractor runs in a folder of \$TMPDIR" \
    grep -q "^$WORK/tmp/prtupg-view-$PID\." "$WORK/extractor.cwd"
  sent=$(now_ms)
  kill -"$signal" "$PID"
  if [ "$behaviour" = ignores ] && [ "$command" = run ]; then
    # Within the bound the program still holds its lock: a restore on the
    # same drive is refused.
    sleep 0.5
    check "$case: the program waits for the extractor" running "$PID"
    (cd "$world" && PATH="/usr/bin:/bin" timeout 10 "$PRTUPG" --restore C: </dev/null \
      >/dev/null 2>"$WORK/restore.stderr")
    check_eq "$case: a restore meanwhile is refused" 1 $?
    check "$case: the restore names the other run" \
      grep -q "another run is upgrading the drivers in C:.QUILLDIR" "$WORK/restore.stderr"
  fi
  wait "$PID" 2>/dev/null
  status=$?
  took=$(($(now_ms) - sent))
  check_eq "$case: the program ends by the signal" $((128 + number[$signal])) "$status"
  check "$case: no extractor runs after the program ended" eval "! running $EXTRACTOR"
  if [ "$behaviour" = ignores ]; then
    check "$case: the extractor is killed after about 3 s (took $took ms)" \
      test "$took" -ge 2500 -a "$took" -le 8000
  else
    check "$case: the program ends soon after the extractor (took $took ms)" test "$took" -le 2000
  fi
  check_eq "$case: no private folder is left in \$TMPDIR" "" "$(ls -A "$WORK/tmp")"
  running "$EXTRACTOR" && kill -KILL "$EXTRACTOR"
done
unset EXTRACTOR_IGNORES

# Signals at random moments of previews with the real extractor, before,
# during and after its fetch: none leaves its private folder behind.
make_sample_world "$WORK/world"
signals=(TERM INT HUP)
left=0
for _ in $(seq 1 40); do
  signal=${signals[RANDOM % 3]}
  (cd "$WORK/world" && exec env --default-signal=INT,TERM,HUP PATH="$BIN_DIR:/usr/bin:/bin" \
    TMPDIR="$WORK/tmp" "$PRTUPG" --preview C: A: </dev/null >/dev/null 2>&1) &
  PID=$!
  sleep "$(printf '0.%03d' $((RANDOM % 30)))"
  kill -"$signal" "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
  [ -n "$(ls -A "$WORK/tmp")" ] && left=$((left + 1))
  rm -rf "${WORK:?}"/tmp/*
done
check_eq "signals at random moments of previews: private folders left" 0 "$left"

# Folders of earlier previews: one whose process is gone is removed by the
# next preview, one whose process lives is kept, and so is one of another
# form.
dead=$(bash -c 'echo $$')
sleep 60 &
live=$!
cleanup_hooks+=("kill $live 2>/dev/null")
for name in "prtupg-view-$dead.aB3dE6" "prtupg-view-$live.aB3dE6" "prtupg-view.aB3dE6"; do
  mkdir "$WORK/tmp/$name"
  echo list >"$WORK/tmp/$name/HPSOFT.LST"
done
make_sample_world "$WORK/world"
(cd "$WORK/world" && PATH="$BIN_DIR:/usr/bin:/bin" TMPDIR="$WORK/tmp" timeout 60 "$PRTUPG" \
  --preview C: A: </dev/null >"$WORK/out" 2>"$WORK/stderr")
check_eq "stale folders: the preview completes" 0 $?
check "stale folders: the preview fetched" grep -q "unpacked" "$WORK/out"
check_eq "stale folders: the ended preview's folder is removed, the others kept" \
  "prtupg-view-$live.aB3dE6 prtupg-view.aB3dE6" "$(ls -A "$WORK/tmp" | tr '\n' ' ' | sed 's/ $//')"
finish
