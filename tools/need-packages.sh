#!/usr/bin/env bash
# Makes sure the Debian packages a step needs are installed. Run as root it
# installs the missing ones; otherwise it names them with the one apt-get
# line that installs them and exits 1. On a system without dpkg it checks
# nothing.
#
# Usage: tools/need-packages.sh build|test|windows|ci
#   build: compiling the programs; test: every test as well; windows: the
#   Windows build and its tests under Wine; ci: all of these, the format
#   check, and the sanitizer, ThreadSanitizer and fuzzing builds of .ci/run.
set -euo pipefail

build=(cmake g++ make)
test=("${build[@]}" googletest libgtest-dev tmux arc nomarch strace man-db groff-base dpkg-dev lintian python3 dosfstools mtools)
cross=(g++-mingw-w64-x86-64-posix wine wine64)
windows=("${build[@]}" googletest groff-base python3 tmux arc dosfstools mtools "${cross[@]}")
ci=("${test[@]}" clang clang-format libclang-rt-14-dev locales "${cross[@]}")
case ${1:-} in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  windows) wanted=("${windows[@]}") ;;
  ci) wanted=("${ci[@]}") ;;
  *)
    echo "usage: $0 build|test|windows|ci" >&2
    exit 2
    ;;
esac

command -v dpkg-query >/dev/null 2>&1 || exit 0
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing the missing Debian packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
  exit 0
fi
echo "Missing Debian packages: ${missing[*]}. Install them with this command, then run this again:" >&2
echo "  sudo apt-get install ${missing[*]}" >&2
exit 1
