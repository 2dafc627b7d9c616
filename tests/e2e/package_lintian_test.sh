# The Debian package CPack makes passes lintian without an error.
# Skipped (77) without lintian, cpack or dpkg-deb.
source "$(dirname "$0")/lib/common.sh"

for tool in lintian cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
cpack -G DEB --config "$BIN_DIR/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1
check_eq "cpack status" 0 "$?"
deb=$(ls "$WORK"/package/*.deb 2>/dev/null | head -n 1)
check "a Debian package" test -n "$deb"
if [ -n "$deb" ]; then
  # Running as root draws a note of its own; it is not about the package.
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges')
  check_eq "lintian's errors and warnings" "" "$report"
fi
finish
