"""Checks the order of a whole run's durability steps in its system-call
trace (strace -f -yy): for each driver whose NAME.DRV the run removed, the
converted driver's data was synced after its last write, the synced file
was renamed into NAME.$$$, the folder was fsynced after that rename, and
only then was NAME.DRV unlinked. A call on a thread of its own counts from
its start to its end, so that each step must end before the next begins.

    commit_order_check.py TRACE QUILLDIR MIN_DRIVERS
"""

import re
import sys

CALL = re.compile(r"^(\d+) +(\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+) +<\.\.\. (\w+) resumed>(.*)$")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
FD_PATH = re.compile(r"^-?\d+<([^>]*)>")
RESULT = re.compile(r"\)\s+=\s+(-?\d+)")


def calls(lines):
    """Each call as (name, args, result, start, end): start and end are the
    line numbers where it began and ended."""
    open_calls = {}
    for number, line in enumerate(lines):
        line = line.rstrip("\n")
        match = CALL.match(line)
        if match:
            pid, name, rest = match.groups()
            if rest.endswith("<unfinished ...>"):
                open_calls[(pid, name)] = (rest[: -len("<unfinished ...>")], number)
                continue
            result = RESULT.search(rest)
            yield name, rest, int(result.group(1)) if result else None, number, number
            continue
        match = RESUMED.match(line)
        if match:
            pid, name, rest = match.groups()
            args, start = open_calls.pop((pid, name), ("", number))
            result = RESULT.search(rest)
            yield name, args + rest, int(result.group(1)) if result else None, start, number


def main():
    trace, quill, min_drivers = sys.argv[1], sys.argv[2].rstrip("/"), int(sys.argv[3])
    with open(trace, errors="replace") as f:
        lines = f.readlines()
    last_write = {}   # path -> end of the last write to it
    data_syncs = []   # (path synced: the folder for syncfs, the file for fsync, start, end)
    folder_syncs = []  # (start, end)
    renames = {}      # target -> (source, start, end)
    unlinks = {}      # path -> start
    for name, args, result, start, end in calls(lines):
        fd = FD_PATH.match(args)
        quoted = QUOTED.findall(args)
        if result is None or result < 0:
            continue
        if name in ("write", "pwrite64", "writev") and fd:
            last_write[fd.group(1)] = end
        elif name == "syncfs" and fd:
            data_syncs.append((fd.group(1), start, end))
        elif name in ("fsync", "fdatasync") and fd:
            if fd.group(1) == quill:
                folder_syncs.append((start, end))
            else:
                data_syncs.append((fd.group(1), start, end))
        elif name in ("rename", "renameat", "renameat2") and len(quoted) >= 2:
            renames.setdefault(quoted[1], (quoted[0], start, end))
        elif name in ("unlink", "unlinkat") and quoted:
            unlinks.setdefault(quoted[-1], start)

    problems = []
    checked = 0
    for path, unlinked in sorted(unlinks.items()):
        if not (path.startswith(quill + "/") and path.upper().endswith(".DRV")):
            continue
        base = path[: -len(".DRV")]
        renamed = renames.get(base + ".$$$")
        if renamed is None:
            problems.append(f"{path} unlinked, but nothing was renamed into {base}.$$$")
            continue
        source, rename_start, rename_end = renamed
        written = last_write.get(source, -1)
        synced = [end for what, start, end in data_syncs
                  if start > written and end < rename_start and what in (quill, source)]
        if not synced:
            problems.append(f"{source} renamed into {base}.$$$ before its data was synced")
        folder = [end for start, end in folder_syncs if start > rename_end and end < unlinked]
        if not folder:
            problems.append(f"{path} unlinked before the folder was fsynced after the rename "
                            f"into {base}.$$$")
        checked += 1
    if checked < min_drivers:
        problems.append(f"only {checked} NAME.DRV unlinked in the trace, expected {min_drivers}")
    for problem in problems[:20]:
        print("FAIL:", problem)
    print(f"drivers checked in the trace: {checked}; out of order: {len(problems)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
