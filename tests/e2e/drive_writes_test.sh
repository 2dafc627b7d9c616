# prtupg --preview and --check open no file on the drives for writing (as
# strace sees every open of the program and of the extractor it starts),
# whether the files are writable, read-only, or on a read-only mount; and
# --check names a C:\QUILLDIR that cannot be written.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"
source "$(dirname "$0")/lib/worlds.sh"

for tool in strace arc; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

# The files under the world that the trace shows opened for writing (or an
# attempt at it), one per line: every open, openat and creat, its path taken
# from the directory strace names beside a relative one.
writes_under() {  # writes_under TRACE WORLD
  python3 - "$1" "$2" <<'EOF'
import os, re, sys
trace, world = sys.argv[1], os.path.realpath(sys.argv[2])
call = re.compile(r'\b(open|openat|creat)\((?:(?:AT_FDCWD|\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)"'
                  r'(?:, ([A-Z_|]+))?')
writing = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"}
for line in open(trace, encoding="utf-8", errors="replace"):
    for name, folder, path, flags in call.findall(line):
        if name != "creat" and not writing & set(flags.split("|")):
            continue
        path = os.path.normpath(os.path.join(folder or "/", path))
        if path == world or path.startswith(world + os.sep):
            print(path)
EOF
}

# Runs prtupg with the arguments in the world under strace; TRACE_OUTPUT is
# the list of the drives' files opened for writing.
traced() {  # traced DIR ARGS...
  local dir=$1
  shift
  (cd "$dir" && TMPDIR="$WORK/tmp" PATH="$BIN_DIR:/usr/bin:/bin" \
    strace -f -y -qq -e trace=open,openat,creat -o "$WORK/trace" "$PRTUPG" "$@" \
    </dev/null >"$WORK/out" 2>/dev/null)
  TRACE_OUTPUT=$(writes_under "$WORK/trace" "$dir")
}
mkdir -p "$WORK/tmp"

world_sample() { make_sample_world "$1"; }  # a fetch of HPSOFT.LST
world_archive_drivers() { make_archive_drivers_world "$1"; }
world_read_only_files() {
  make_archive_drivers_world "$1"
  chmod a-w "$1"/C/QUILLDIR/*
}
for world in sample archive_drivers read_only_files; do
  dir="$WORK/$world"
  "world_$world" "$dir"
  for command in --preview --check; do
    traced "$dir" "$command" C: A:
    check "$world: the trace of $command shows its opens" grep -q 'QUILLDIR/[A-Z]*\.DRV' "$WORK/trace"
    check_eq "$world: $command opens nothing on the drives for writing" "" "$TRACE_OUTPUT"
  done
  traced "$dir" C: A:
  check "$world: the trace of a run shows its writes" test -n "$TRACE_OUTPUT"
done

# C:\QUILLDIR on a read-only mount (root, in a mount namespace of its own;
# permissions alone would not stop root), or it and its files without write
# permission.
dir="$WORK/mounted"
make_sample_world "$dir"
folder="$dir/C/QUILLDIR"
if [ "$(id -u)" -eq 0 ]; then
  read_only() { unshare -m --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"' \
    sh "$folder" "$@"; }
  read_only true 2>/dev/null || read_only() { return 77; }
  reason="Read-only file system"
else
  chmod a-w "$folder"/* "$folder"
  cleanup_hooks+=("chmod u+w '$folder'")
  read_only() { "$@"; }
  reason="Permission denied"
fi
OUTPUT=$(cd "$dir" && PATH="$BIN_DIR:/usr/bin:/bin" read_only "$PRTUPG" --check C: A:)
if [ $? -eq 77 ]; then
  echo "skipped: no read-only bind mount can be made here"
else
  check "read-only folder: --check names it" has_line \
    "C:\\QUILLDIR: error: cannot be written ($reason): the run could fetch no support file into it, write no DRVERR.LST and rename no driver"
  check "read-only folder: --check takes PRINTER.MFG as the run does" has_line \
    "C:\\QUILLDIR\\PRINTER.MFG: note: read-only (the run takes it as missing): the run would fetch it from diskette 1, archive DISK1.ARC"
fi

finish
