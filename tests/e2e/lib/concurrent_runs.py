"""Two runs of the program on one driver directory, started together and
staggered by a share of a run's length: afterwards every driver is present,
complete, as a known content (its original, first-pass or converted bytes),
and a re-run completes the work. A run that finds the directory held by
another changes nothing, says so on the screen and on standard error, and
exits with status 2; the same is checked against a lock the test holds.

    concurrent_runs.py PRTUPG PKXARC_DIR WORK [--drivers N] [--seed S]
Prints the figures; exits 1 when a check failed.
"""

import argparse
import fcntl
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_world  # noqa: E402
import recovery_check  # noqa: E402

BUSY_SCREEN = "Another run of PRTUPG is upgrading the drivers in QUILLDIR."
BUSY_ERROR = "prtupg: another run is upgrading the drivers in C:\\QUILLDIR; nothing was changed"
# Delays of the second start, as shares of an uninterrupted run.
STAGGERS = (0, 0, 0, 0.05, 0.2, 0.5, 0.8, 1.0, 1.5)


def start(program, world):
    return subprocess.Popen([program.prtupg, "C:", "A:"], cwd=world, env=program.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def refused(status, out, err):
    return status == 2 and BUSY_ERROR in err.splitlines() and BUSY_SCREEN in out.splitlines()


def snapshot(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            files[os.path.relpath(path, root)] = (recovery_check.read(path),
                                                  os.stat(path).st_mtime_ns)
    return files


def check_held_lock(program, template, world, problems):
    """A run on a directory that another process holds locked."""
    recovery_check.copy_world(template, world)
    quill = os.path.join(world, "C", "QUILLDIR")
    with open(os.path.join(quill, ".prtupg-left1"), "wb") as f:
        f.write(b"a temporary file an interrupted run left")
    before = snapshot(world)
    fd = os.open(quill, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        result = subprocess.run([program.prtupg, "C:", "A:"], cwd=world, env=program.env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=program.timeout)
    finally:
        os.close(fd)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    if not refused(result.returncode, out, err):
        problems.append(f"held lock: status {result.returncode}, stderr {err!r}, "
                        f"screen {out.splitlines()[-4:]!r}")
    if snapshot(world) != before:
        problems.append("held lock: the refused run changed a file")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("prtupg")
    parser.add_argument("pkxarc_dir")
    parser.add_argument("work")
    parser.add_argument("--drivers", type=int, default=300)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()

    template = os.path.join(args.work, "template")
    driver_world.generate(template, args.drivers, seed=args.seed)
    program = recovery_check.Program(os.path.abspath(args.prtupg),
                                     [os.path.abspath(args.pkxarc_dir)])
    expectations = recovery_check.Expectations(template, program, os.path.join(args.work, "ref"))
    print(expectations.summary())
    world = os.path.join(args.work, "world")
    problems = []

    check_held_lock(program, template, world, problems)

    recovery_check.copy_world(template, world)
    t0 = time.monotonic()
    program.run(world)
    full_run = time.monotonic() - t0

    refusals = overlapping = lost_total = 0
    for trial, share in enumerate(STAGGERS):
        recovery_check.copy_world(template, world)
        quill = os.path.join(world, "C", "QUILLDIR")
        first = start(program, world)
        time.sleep(share * full_run)
        overlapped = first.poll() is None
        second = start(program, world)
        results = []
        for process in (first, second):
            out, err = process.communicate(timeout=program.timeout)
            results.append((process.returncode, out.decode("utf-8", "replace"),
                            err.decode("utf-8", "replace")))
        overlapping += overlapped
        refused_runs = sum(refused(*result) for result in results)
        refusals += refused_runs
        for number, (status, out, err) in enumerate(results, 1):
            if status not in (0, 2) or "Driver upgrade" not in out and not refused(status, out, err):
                problems.append(f"trial {trial}: run {number} ended with {status}: {err!r}")
        if refused_runs > 1:
            problems.append(f"trial {trial}: both runs were refused")
        found, lost = recovery_check.check_directory(quill, expectations)
        lost_total += len(lost)
        problems += [f"trial {trial} (second start after {share:.2f} of a run): {p}" for p in found]
        status, _ = program.run(world)
        found, lost = recovery_check.check_directory(quill, expectations, final=True)
        lost_total += len(lost)
        problems += [f"trial {trial}, completing run: {p}" for p in found]
    if refusals == 0:
        problems.append("no second run was ever refused, though the runs started together")

    for problem in problems[:40]:
        print("FAIL:", problem)
    print(f"trials: {len(STAGGERS)}, second started while the first ran: {overlapping}, "
          f"runs refused: {refusals}, drivers lost: {lost_total}, "
          f"uninterrupted run {full_run:.2f} s")
    return 1 if problems or lost_total else 0


if __name__ == "__main__":
    sys.exit(main())
