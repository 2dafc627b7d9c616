# Install and package: cmake --install puts both programs in bin, their
# manual pages compressed in share/man/man1 and the copyright file and
# changelog in share/doc/prtupg, the installed program runs, CPack makes a
# Debian package holding the same files with versioned dependencies, and man
# renders both pages without a warning.
source "$(dirname "$0")/lib/common.sh"

prefix="$WORK/prefix"
cmake --install "$BIN_DIR" --prefix "$prefix" >"$WORK/install.log" 2>&1
check_eq "cmake --install status" 0 "$?"
installed_files="bin/prtupg bin/pkxarc share/man/man1/prtupg.1.gz share/man/man1/pkxarc.1.gz
  share/doc/prtupg/copyright share/doc/prtupg/changelog.gz"
for file in $installed_files; do
  check "installed $file" test -f "$prefix/$file"
done
check "installed programs executable" test -x "$prefix/bin/prtupg" -a -x "$prefix/bin/pkxarc"
usage=$(cd "$WORK" && "$prefix/bin/prtupg" </dev/null 2>/dev/null)
check_eq "installed prtupg runs (usage exit)" 255 "$?"
check "installed prtupg's usage" grep -qF "For example, enter PRTUPG C: A:" <<<"$usage"
check "installed page is the source page" cmp -s "$SOURCE_DIR/man/prtupg.1" \
  <(gzip -dc "$prefix/share/man/man1/prtupg.1.gz")

if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  cpack -G DEB --config "$BIN_DIR/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1
  check_eq "cpack status" 0 "$?"
  deb=$(ls "$WORK"/package/*.deb 2>/dev/null | head -n 1)
  check "a Debian package" test -n "$deb"
  listing=$(dpkg-deb -c "$deb" 2>&1 | awk '{print $NF}')
  for file in $installed_files; do
    check "package holds /usr/$file" grep -qxF "./usr/$file" <<<"$listing"
  done
  check_eq "package name" "prtupg" "$(dpkg-deb -f "$deb" Package)"
  if command -v dpkg-shlibdeps >/dev/null; then
    check "dependencies with versions: $(dpkg-deb -f "$deb" Depends)" \
      grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$(dpkg-deb -f "$deb" Depends)"
  fi
else
  echo "skipped the package: cpack or dpkg-deb is not installed"
fi

if command -v man >/dev/null; then
  for page in prtupg pkxarc; do
    warnings=$(MANWIDTH=80 man -l --warnings "$SOURCE_DIR/man/$page.1" 2>&1 >"$WORK/$page.txt")
    check_eq "man $page renders without warnings" "" "$warnings"
    check "man $page has its name line" grep -qE "^ *$page +- " "$WORK/$page.txt"
  done
else
  echo "skipped the manual pages: man is not installed"
fi

finish
