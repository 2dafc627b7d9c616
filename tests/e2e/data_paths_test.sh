# Names that data files give for files (a model's CLST, SLST and FF in
# PRINTER.MFG, a name list's FF) are plain base names or nothing: a name
# with a drive, a separator, a dot or more than eight characters is a file
# that cannot be had, whatever lies at the place it points to. The run
# reports the code of that file (-109, -110, -111 raised, -107 logged), and
# nothing outside the driver directory is opened or created: files outside
# keep their times and contents, and, with strace, no open, create, rename or
# removal names a path outside the drive folder.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

world="$WORK/world"
drive="$world/C/QUILLDIR"
trace="$WORK/trace.txt"
have_strace=0
command -v strace >/dev/null && have_strace=1
[ "$have_strace" = 1 ] || echo "note: strace is not installed; the opens are not traced"

valid_list() {  # valid_list PATH: a list that names ACMEF for the source "Cart"
  printf '%s\n' 'S-NAM: :"Cart"' 'S-FF: :"ACMEF"' END | crlf_file "$1"
}

# The fixture's support files, a manufacturers file whose only model names
# the given CLST, SLST and FF (none when empty), a list BADLIST.LST whose FF
# is the fourth name, and one driver, with the given line in its main
# section, whose font needs the CLST list. Files that the odd names could
# reach, inside and outside the driver directory, are valid, so that using
# one would show as success. The catalogue lists the odd names with an
# archive that is not in the drive, so that any fetch shows.
make_path_world() {  # make_path_world CLST SLST FF LIST_FF [DRIVER_LINE]
  make_world_from "$world" conversion
  rm "$drive"/*.DRV
  {
    printf '%s\n' 'S-MFG: :"Test"' '-----' 'S-MOD: :"T1"' 'S-TBL: :"T"'
    [ -n "$1" ] && echo "S-CLST: :\"$1\""
    [ -n "$2" ] && echo "S-SLST: :\"$2\""
    [ -n "$3" ] && echo "S-FF: :\"$3\""
    echo END
  } | crlf_file "$drive/PRINTER.MFG"
  printf '%s\n' 'S-NAM: :"Cart"' "S-FF: :\"$4\"" END | crlf_file "$drive/BADLIST.LST"
  {
    printf '%s\n' 'S-MFG: :"Test"' 'S-MOD: :"T1"' 'S-TBL: :"T"'
    [ -n "${5:-}" ] && printf '%s\n' "$5"
    printf '%s\n' '######' 'S-TSN: :"ASCII"' '#1####' 'S-TF: :"Courier"' \
      'S-FS: :"Courier 10"' 'S-SRCN: :"Cart"' 'V-WD: :10' 'V-HT: :12' END
  } | crlf_file "$drive/T.DRV"
  local dir
  for dir in "$world" "$world/C" "$drive"; do
    valid_list "$dir/X.LST"
    cp "$drive/ACMEF.FFF" "$dir/FONTS.FFF"
    cp "$drive/ACMEF.FFF" "$dir/EVIL.FFF"
  done
  crlf_file "$world/A/PRTUPG.001" <<'EOF'
#
NOARC.ARC
1
..\X.LST 0
/etc/passwd.LST 0
C:FONTS.FFF 0
..\EVIL.FFF 0
END
EOF
  rm -rf "$WORK/outside"
  mkdir -p "$WORK/outside"
  cp -R "$world" "$WORK/outside/before"
  touch "$WORK/canary"
}

run_case() {  # run_case CLST SLST FF LIST_FF [DRIVER_LINE]
  make_path_world "$@"
  run_prtupg_in "$world" C: A:
}

# Nothing outside the driver directory changed: no file newer than the
# canary, the files there as before.
outside_untouched() {
  local newer
  newer=$(find "$world" /etc/passwd -newer "$WORK/canary" ! -path "$drive" ! -path "$drive/*")
  [ -z "$newer" ] || { echo "changed outside: $newer" >&2; return 1; }
  diff -r "$WORK/outside/before/A" "$world/A" >/dev/null &&
    diff <(cd "$WORK/outside/before" && find . -maxdepth 2 -type f | sort) \
      <(cd "$world" && find . -maxdepth 2 -type f | sort) >/dev/null &&
    cmp -s "$WORK/outside/before/X.LST" "$world/X.LST" &&
    cmp -s "$WORK/outside/before/C/X.LST" "$world/C/X.LST"
}

# The same case run again under strace: no call that opens, creates,
# renames or removes names a path outside the drive folder, apart from the
# loader's libraries, the zone file, the null device, the process's own
# /proc entries (the sanitizers read them) and the catalogue; no call at
# all names an odd name's target. Leak checking cannot run under ptrace;
# the untraced run has done it.
trace_clean() {  # trace_clean CLST SLST FF LIST_FF [DRIVER_LINE]
  [ "$have_strace" = 1 ] || return 0
  make_path_world "$@"
  (cd "$world" && PATH="$BIN_DIR:/usr/bin:/bin" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout 60 strace -f -qq -e trace=%file -o "$trace" "$PRTUPG" C: A: </dev/null >/dev/null)
  local bad
  bad=$(grep -E '^[0-9]+ +(open|openat|openat2|creat|rename|renameat2?|unlink|unlinkat|link|linkat|symlink|symlinkat|mkdir|mkdirat|truncate|chmod|fchmodat|utimensat)\(' "$trace" |
    grep -oE '"[^"]*"' | tr -d '"' |
    grep -vE "^($drive(/.*)?|$world/A/PRTUPG\.001|/etc/ld\.so\.(cache|preload)|/etc/localtime|/usr/share/zoneinfo/.*|/dev/null|/dev/tty|/proc/self/[a-z]+|(/usr)?/lib(64|/x86_64-linux-gnu)?/[^/]+|)$")
  [ -z "$bad" ] || { echo "opened outside: $bad" >&2; return 1; }
  ! grep -oE '"[^"]*"' "$trace" | grep -qE 'passwd|EVIL|FONTS|X\.LST|\.\.'
}

# Each case: what it shows, the model's CLST, SLST and FF names, the list's
# FF name, a line of the driver's own main section (its names count where
# the model gives none), and the code: raised (the run's code, on the
# transcript) or logged for T.DRV.
while IFS='|' read -r what clst slst ff list_ff driver_line code; do
  run_case "$clst" "$slst" "$ff" "$list_ff" "$driver_line"
  if [ "$code" = -107 ]; then
    check_eq "$what: logged" "T.DRV : -107
$(expected_log_end -107 1)" "$(log_without_memory "$drive")"
  else
    check_eq "$what: raised" "$(expected_log_end "$code" 1)" "$(log_without_memory "$drive")"
  fi
  check "$what: code on the transcript" has_line " ($code)"
  check_eq "$what: exit status" 2 "$STATUS"
  check "$what: no fetch asked for" bash -c '! grep -qE "Insert Diskette|unpacking" <<<"$1"' _ "$OUTPUT"
  check "$what: driver kept" cmp -s "$WORK/outside/before/C/QUILLDIR/T.DRV" "$drive/T.OLD"
  check "$what: nothing outside changed" outside_untouched
  check "$what: nothing outside opened" trace_clean "$clst" "$slst" "$ff" "$list_ff" "$driver_line"
done <<'EOF'
a CLST up a directory|..\X|ACMESOFT|ACMEF|ACMEF||-109
a CLST with a forward slash|../X|ACMESOFT|ACMEF|ACMEF||-109
a CLST with a dot|X.LST|ACMESOFT|ACMEF|ACMEF||-109
a CLST with nine characters|BADLISTXX|ACMESOFT|ACMEF|ACMEF||-109
a driver's own absolute CLST||ACMESOFT|ACMEF|ACMEF|S-CLST: :"/etc/passwd"|-109
an absolute SLST|BADLIST|/etc/passwd|ACMEF|ACMEF||-110
an SLST with a drive and a path|BADLIST|C:\QUILLDIR\BADLIST|ACMEF|ACMEF||-110
an FF with a drive|BADLIST|ACMESOFT|C:FONTS|ACMEF||-111
an FF up a directory|BADLIST|ACMESOFT|..\FONTS|ACMEF||-111
a driver's own FF with a drive|BADLIST|ACMESOFT||ACMEF|S-FF: :"C:FONTS"|-111
a list's FF up a directory|BADLIST|ACMESOFT|ACMEF|..\EVIL||-107
a list's absolute FF|BADLIST|ACMESOFT|ACMEF|/tmp/EVIL||-107
EOF

# The same world with plain names converts: the cases fail by their names.
run_case BADLIST ACMESOFT ACMEF ACMEF
check_eq "plain names convert" 2 "$STATUS"
check "plain names: T converted" test -f "$drive/T.DRV"
check "plain names: completed" has_line "Driver upgrade completed."
check "plain names: nothing outside opened" trace_clean BADLIST ACMESOFT ACMEF ACMEF

finish
