# The set-up of the README's two commands (tools/need-packages.sh): with
# every package installed it does nothing; as root it installs the missing
# ones; otherwise it stops with the one apt-get line that installs them.
# dpkg-query, apt-get and id are stand-ins on PATH, so nothing is installed.
source "$(dirname "$0")/lib/common.sh"

fake=$WORK/fake
mkdir -p "$fake"
# dpkg-query -W -f=... PACKAGE: installed unless named in $MISSING.
cat >"$fake/dpkg-query" <<'SH'
#!/bin/sh
for package; do :; done
case " $MISSING " in *" $package "*) exit 1 ;; esac
printf 'install ok installed'
SH
cat >"$fake/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
[ -z "$APT_FAILS" ]
SH
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$fake/id"
chmod +x "$fake"/*

# label | group | missing | uid | apt-get fails | status | apt-get calls | stderr holds
cases=(
  "nothing missing|test||1000||0||"
  "missing, not root|test|libgtest-dev tmux|1000||1||  sudo apt-get install libgtest-dev tmux"
  "missing, root|test|libgtest-dev tmux|0||0|apt-get update -qq;apt-get install -y -qq libgtest-dev tmux|Installing the missing Debian packages: libgtest-dev tmux"
  "apt-get fails, root|test|lintian|0|yes|100|apt-get update -qq|"
  "build needs no test package|build|tmux arc|1000||0||"
  "build package missing|build|tmux cmake|1000||1||  sudo apt-get install cmake"
  "ci wants the fuzzing packages|ci|clang|1000||1||  sudo apt-get install clang"
)
for row in "${cases[@]}"; do
  IFS='|' read -r label group missing uid fails want calls said <<<"$row"
  rm -f "$WORK/calls"
  err=$(PATH="$fake:/usr/bin:/bin" MISSING="$missing" FAKE_UID="$uid" APT_FAILS="$fails" CALLS="$WORK/calls" \
    bash "$SOURCE_DIR/tools/need-packages.sh" "$group" 2>&1 >/dev/null)
  status=$?
  if [ "$want" = 100 ]; then
    check "$label: status $status" [ "$status" -ne 0 ]
  else
    check_eq "$label: status" "$want" "$status"
  fi
  check_eq "$label: apt-get calls" "$calls" "$(paste -sd';' "$WORK/calls" 2>/dev/null)"
  if [ -n "$said" ]; then
    check "$label: stderr [$err]" grep -qxF -- "$said" <<<"$err"
  elif [ "$want" = 0 ] && [ -z "$calls" ]; then
    check_eq "$label: stderr" "" "$err"
  fi
done

# The first command on a machine without the compiler: the sample script
# stops before building, with the line.
out=$(PATH="$fake:/usr/bin:/bin" MISSING="g++" FAKE_UID=1000 CALLS="$WORK/calls" \
  PRTUPG_BUILD_DIR="$WORK/nobuild" PRTUPG_SAMPLE_DIR="$WORK/sample" \
  bash "$SOURCE_DIR/examples/run-sample.sh" </dev/null 2>&1)
check_eq "sample without g++: status" 1 "$?"
check "sample without g++: the line [$out]" grep -qxF "  sudo apt-get install g++" <<<"$out"
check "sample without g++: nothing built" test ! -e "$WORK/nobuild"
finish
