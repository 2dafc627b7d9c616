"""Runs the program on a small real file system that fills at each possible
point in turn: the free space left for the run goes up one 4 KiB page at a
time, from none to what the whole run needs. The world's converted drivers
are larger than the originals and the catalogue lists two missing support
files, so the disk fills at a driver's final write, at a first-pass write,
while the extractor unpacks, or at the log, depending on the free space.

After each run: no driver lost or half-written, no temporary file left, no
half-unpacked member, and the outcome the program promises: a full disk at
a final write ends the run with -129, a full disk while unpacking makes the
extractor exit with 7; either shows the write-failure list and the
recommendation. Then, as the recommendation says, the space is made
available, the .OLD drivers renamed to .DRV, and a re-run must complete.

    disk_full_sweep.py PRTUPG PKXARC MOUNTPOINT WORK [--drivers N] [--seeds S...]
                       [--time-limit SECONDS]
MOUNTPOINT is an empty file system of its own (a tmpfs), large enough for
the world and the run.
"""

import argparse
import os
import shutil
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_world  # noqa: E402
import recovery_check  # noqa: E402

PAGE = 4096
WRITE_FAILURE = "A failure occurred writing to disk during driver upgrading,"
RECOMMENDATION = "Recommendation:  make more disk space available.  Then"


def free_bytes(path):
    info = os.statvfs(path)
    return info.f_bavail * info.f_frsize


def clear(folder):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def write_wrapper(folder, real_pkxarc, status_log):
    """A pkxarc on the PATH that runs the real one and notes its exit status."""
    os.makedirs(folder, exist_ok=True)
    wrapper = os.path.join(folder, "pkxarc")
    with open(wrapper, "w") as f:
        f.write("#!/bin/sh\n"
                f"'{real_pkxarc}' \"$@\"\n"
                "status=$?\n"
                f"echo $status >> '{status_log}'\n"
                "exit $status\n")
    os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class Tally:
    def __init__(self):
        self.problems = []
        self.points = {}  # where the disk filled -> points
        self.codes = {}
        self.tried = 0
        self.checked = 0
        self.lost = 0


def sweep_world(args, seed, tally, deadline):
    """The sweep over one generated world."""
    prtupg = os.path.abspath(args.prtupg)
    pkxarc = os.path.abspath(args.pkxarc)
    work = os.path.join(args.work, f"world{seed}")
    template = os.path.join(work, "template")
    driver_world.generate(template, args.drivers, seed=seed, fetch=True, growth=True)
    quill_template = os.path.join(template, "C", "QUILLDIR")
    support = set(os.listdir(quill_template))
    reference = recovery_check.Program(prtupg, [os.path.dirname(pkxarc)])
    expectations = recovery_check.Expectations(template, reference, os.path.join(work, "ref"))
    print(f"world {seed}: {expectations.summary()}")
    # The members of the archive, as they must be when unpacked.
    unpacked = {}
    ref_world = os.path.join(work, "unpacked")
    recovery_check.copy_world(template, ref_world)
    reference.run(ref_world)
    for name in ("HPSOFT.LST", "HPSOFTAC.FFF"):
        unpacked[name] = recovery_check.read(os.path.join(ref_world, "C", "QUILLDIR", name))
    shutil.rmtree(ref_world)

    wrapper_dir = os.path.join(work, "bin")
    status_log = os.path.join(work, "pkxarc-status")
    write_wrapper(wrapper_dir, pkxarc, status_log)
    program = recovery_check.Program(prtupg, [wrapper_dir])

    mount = args.mountpoint
    world = os.path.join(mount, "world")
    quill = os.path.join(world, "C", "QUILLDIR")
    filler = os.path.join(mount, "filler")
    problems = tally.problems
    points = tally.points
    codes = tally.codes
    room_runs = 0
    free = 0
    while room_runs < 2:
        if time.monotonic() > deadline:
            problems.append(f"world {seed}: time limit reached at {free // PAGE} pages free")
            break
        clear(mount)
        shutil.copytree(template, world)
        available = free_bytes(mount)
        if available < free:
            problems.append("the file system is too small for the sweep")
            break
        with open(filler, "wb") as f:
            f.write(b"\0" * (available - free))
        if os.path.exists(status_log):
            os.remove(status_log)

        status, transcript = program.run(world)
        tally.tried += 1
        where = f"world {seed}, {free // PAGE} pages free"
        extractor = []
        if os.path.exists(status_log):
            extractor = [int(s) for s in open(status_log).read().split()]
        log_path = os.path.join(quill, "DRVERR.LST")
        log = recovery_check.read(log_path) if os.path.exists(log_path) else b""
        log_complete = b"free memory at exit:" in log

        found, gone = recovery_check.check_directory(quill, expectations)
        tally.checked += len(expectations.names)
        tally.lost += len(gone)
        problems += [f"{where}: {p}" for p in found]
        for entry in os.listdir(quill):
            if entry.startswith(recovery_check.TEMPORARY_PREFIXES):
                problems.append(f"{where}: temporary file {entry} left behind")
            if entry in unpacked and recovery_check.read(os.path.join(quill, entry)) != unpacked[entry]:
                problems.append(f"{where}: {entry} half-unpacked")
            if entry not in support and not entry.upper().endswith(recovery_check.EXTENSIONS) \
                    and entry not in unpacked and entry != "DRVERR.LST":
                problems.append(f"{where}: unexpected file {entry}")

        final_write = " (-129)" in transcript.splitlines()
        unpack_full = 7 in extractor
        shown = WRITE_FAILURE in transcript, RECOMMENDATION in transcript
        if any(s not in (0, 7) for s in extractor):
            problems.append(f"{where}: the extractor exited with {extractor}")
        if (final_write or unpack_full) != shown[0] or shown[0] != shown[1]:
            problems.append(f"{where}: -129 {final_write}, extractor exit 7 {unpack_full}, "
                            f"write-failure list {shown[0]}, recommendation {shown[1]}")
        raised = [l.strip() for l in transcript.splitlines() if l.strip().startswith("(-")]
        if raised and status != 2:
            problems.append(f"{where}: {raised} with exit status {status}")
        events = []
        if final_write:
            events.append("full at a driver's final write (-129)")
        if unpack_full:
            events.append("full while unpacking (extractor exit 7)")
        if b": -1\r\n" in log:
            events.append("full at a first-pass write (-1 logged, the driver kept)")
        if not log_complete:
            events.append("full at the log (lines lost)")
        if not events:
            room_runs += 1
            events.append("room for the whole run")
        for event in events:
            points[event] = points.get(event, 0) + 1
        if args.verbose:
            print(f"{where}: status {status}, {' '.join(raised) or 'no code'}, {'; '.join(events)}")
        for code in raised:
            codes[code] = codes.get(code, 0) + 1

        # As the recommendation says: room, the .OLD drivers back to .DRV,
        # and the program again.
        os.remove(filler)
        for entry in os.listdir(quill):
            if entry.endswith(".OLD"):
                target = os.path.join(quill, recovery_check.base_of(entry) + ".DRV")
                if not os.path.exists(target):
                    os.rename(os.path.join(quill, entry), target)
        status, transcript = program.run(world)
        found, gone = recovery_check.check_directory(quill, expectations, final=True)
        tally.checked += len(expectations.names)
        tally.lost += len(gone)
        problems += [f"{where}, re-run with room: {p}" for p in found]
        log = recovery_check.read(log_path) if os.path.exists(log_path) else b""
        if status not in (0, 2) or b"free memory at exit:" not in log:
            problems.append(f"{where}, re-run with room: status {status}, log incomplete")
        if problems:
            break
        free += PAGE
    clear(mount)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("prtupg")
    parser.add_argument("pkxarc")
    parser.add_argument("mountpoint")
    parser.add_argument("work")
    parser.add_argument("--drivers", type=int, default=30)
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--time-limit", type=float, default=100)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    started = time.monotonic()
    tally = Tally()
    for seed in args.seeds:
        sweep_world(args, seed, tally, started + args.time_limit)
        if tally.problems:
            break

    for problem in tally.problems[:40]:
        print("FAIL:", problem)
    for kind, count in sorted(tally.points.items()):
        print(f"  {kind}: {count} points")
    print(f"  codes shown: {', '.join(f'{c} {n}' for c, n in sorted(tally.codes.items()))}")
    print(f"disk-full points tried: {tally.tried}, drivers checked: {tally.checked}, "
          f"drivers lost: {tally.lost}, {time.monotonic() - started:.1f} s")
    for needed in ("full at a driver's final write", "full while unpacking"):
        if not any(k.startswith(needed) for k in tally.points) and not tally.problems:
            print(f"FAIL: the sweep never filled the disk at {needed}")
            return 1
    return 1 if tally.problems or tally.lost else 0


if __name__ == "__main__":
    sys.exit(main())
