"""Fails each folder sync of a whole run in turn, through a library loaded
with LD_PRELOAD that fails the Nth fsync of a folder with EIO (once, as a
disk that lost a write reports it) and logs every folder sync and removal.

The world: hundreds of generated drivers and a fetch from the diskette, so
the run syncs its folder at the barrier before the extractor, at the
barriers of full batches (made beside the run), at the barrier before the
exchange and after the exchange. Each failed sync must be a failed
barrier: no NAME.DRV removed after it, exit status 2, -129 on the screen
and in DRVERR.LST with the recommendation, standard error naming the
folder and the system's reason, and every driver present. The exchange
still runs: no NAME.$$$ is left, each NAME.DRV is converted, and each
NAME.OLD holds a driver as found (or as its first pass left it), also
where a converted driver's removal of its original was held back.

    folder_sync_sweep.py PRTUPG PKXARC_DIR SHIM WORK [--drivers N]
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_world  # noqa: E402
import recovery_check  # noqa: E402

WRITE_FAILURE = "A failure occurred writing to disk during driver upgrading,"
RECOMMENDATION = "Recommendation:  make more disk space available.  Then"
TERMINATED = "Driver upgrade terminated before successful completion."


def run(program, shim, world, log, failing):
    """A run with the library loaded; returns (status, transcript, stderr)."""
    env = dict(program.env, LD_PRELOAD=shim, FOLDER_SYNC_LOG=log, FOLDER_SYNC_FAIL=str(failing))
    # A sanitizer build wants its runtime first among the libraries.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    if os.path.exists(log):
        os.remove(log)
    result = subprocess.run([program.prtupg, "C:", "A:"], cwd=world, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=program.timeout)
    return (result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace"))


def read_log(log):
    with open(log) as f:
        return [line.rstrip("\n").split(" ", 1) for line in f]


def check_failure(failing, syncs, status, transcript, stderr, events, quill, expectations):
    """The problems of a run whose folder sync `failing` (of `syncs`) failed,
    and the number of drivers kept as NAME.OLD beside their converted NAME.DRV."""
    problems = []
    if status != 2:
        problems.append(f"exit status {status}, not 2")
    cause = f"prtupg: the drivers written could not be made durable (fsync {quill}: "
    if not any(line.startswith(cause) and "Input/output error" in line
               for line in stderr.splitlines()):
        problems.append("standard error does not name the folder and the reason:\n" + stderr[:800])
    failed_at = [i for i, (what, _) in enumerate(events) if what == "failed"]
    if len(failed_at) != 1:
        problems.append(f"{len(failed_at)} failed folder syncs logged, not 1")
    else:
        removed = [path for what, path in events[failed_at[0]:]
                   if what == "unlink" and path.upper().endswith(".DRV")]
        if removed:
            problems.append(f"{len(removed)} NAME.DRV removed after the failed sync: {removed[:5]}")
    for text in [RECOMMENDATION, TERMINATED, " (-129)"] + ([WRITE_FAILURE] if failing < syncs else []):
        if text not in transcript:
            problems.append(f"the screen lacks {text!r}")
    log = os.path.join(quill, "DRVERR.LST")
    log_text = recovery_check.read(log).decode("latin-1") if os.path.exists(log) else ""
    for line in ("Terminated with  : -129\r\n", "MYEXIT =  : -129\r\n"):
        if line not in log_text:
            problems.append(f"DRVERR.LST lacks {line.strip()!r}")

    found, lost = recovery_check.check_directory(quill, expectations)
    problems += found
    present = set(os.listdir(quill))
    both = 0
    for name in expectations.names:
        base = recovery_check.base_of(name)
        if base + ".$$$" in present:
            problems.append(f"{base}.$$$ left after the exchange")
        if name in present:
            labels = expectations.labels(name, recovery_check.read(os.path.join(quill, name)))
            if not labels or "converted" not in labels:
                problems.append(f"{name} is not a converted driver")
        if base + ".OLD" in present:
            labels = expectations.labels(name, recovery_check.read(os.path.join(quill, base + ".OLD")))
            if not labels or not labels & {"original", "first pass"}:
                problems.append(f"{base}.OLD does not hold the driver as found")
            both += name in present
    problems += [f"temporary file {e} left" for e in present if e.startswith(recovery_check.TEMPORARY_PREFIXES)]
    return problems, both


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("prtupg")
    parser.add_argument("pkxarc_dir")
    parser.add_argument("shim")
    parser.add_argument("work")
    parser.add_argument("--drivers", type=int, default=600)
    args = parser.parse_args()

    template = os.path.join(args.work, "template")
    driver_world.generate(template, args.drivers, seed=22, fetch=True)
    program = recovery_check.Program(os.path.abspath(args.prtupg), [os.path.abspath(args.pkxarc_dir)])
    expectations = recovery_check.Expectations(template, program, os.path.join(args.work, "ref"))
    shim = os.path.abspath(args.shim)
    world = os.path.join(args.work, "world")
    quill = os.path.join(world, "C", "QUILLDIR")
    log = os.path.join(args.work, "syncs.log")

    # A run where no sync fails: how many there are, and that it completes.
    recovery_check.copy_world(template, world)
    status, _, stderr = run(program, shim, world, log, 0)
    syncs = sum(1 for what, _ in read_log(log) if what == "synced")
    problems = []
    if status != 0:
        problems.append(f"the run without a failure ended with {status}: {stderr[:400]}")
    if syncs < 5:
        problems.append(f"only {syncs} folder syncs; expected one before the extractor, one per "
                        "full batch, one before and one after the exchange")
    print(f"{expectations.summary()}; {syncs} folder syncs in a run")

    failed = lost = 0
    for failing in range(1, syncs + 1):
        recovery_check.copy_world(template, world)
        status, transcript, stderr = run(program, shim, world, log, failing)
        found, both = check_failure(failing, syncs, status, transcript, stderr, read_log(log),
                                    quill, expectations)
        lost += len(recovery_check.check_directory(quill, expectations)[1])
        failed += 1
        print(f"  folder sync {failing} failed: exit {status}, "
              f"{sum(n.endswith('.DRV') for n in os.listdir(quill))} NAME.DRV, "
              f"{sum(n.endswith('.OLD') for n in os.listdir(quill))} NAME.OLD, "
              f"{both} kept as NAME.OLD beside their converted NAME.DRV")
        problems += [f"folder sync {failing} failed: {p}" for p in found]
    shutil.rmtree(world, ignore_errors=True)
    for problem in problems[:40]:
        print("FAIL:", problem)
    print(f"folder syncs failed in turn: {failed}, drivers lost: {lost}")
    return 1 if problems or lost else 0


if __name__ == "__main__":
    sys.exit(main())
