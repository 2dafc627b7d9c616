"""Kills the program with SIGKILL at random moments of runs over a large
generated driver directory and checks, after every kill, that no driver is
lost or half-written; every chain of killed runs ends with a run that
completes, after which every driver must be converted or kept as NAME.OLD.

    kill_sweep.py PRTUPG PKXARC_DIR WORK [--kills N] [--drivers N] [--chain N]
                  [--seed S] [--time-limit SECONDS]
Prints the figures; exits 1 when a driver was lost or a check failed.
"""

import argparse
import os
import random
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_world  # noqa: E402
import recovery_check  # noqa: E402


def wait_for_exchange(quill, process, timeout):
    """Waits until the exchange at the end of the run has begun: a new
    NAME.OLD, or fewer NAME.$$$ than before. False when the run ended or
    the time ran out first."""
    known_old = {n for n in os.listdir(quill) if n.endswith(".OLD")}
    most_new = 0
    deadline = time.monotonic() + timeout
    while process.poll() is None and time.monotonic() < deadline:
        names = os.listdir(quill)
        new = sum(1 for n in names if n.endswith(".$$$"))
        if new < most_new or any(n.endswith(".OLD") and n not in known_old for n in names):
            return True
        most_new = max(most_new, new)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("prtupg")
    parser.add_argument("pkxarc_dir")
    parser.add_argument("work")
    parser.add_argument("--kills", type=int, default=40)
    parser.add_argument("--drivers", type=int, default=300)
    parser.add_argument("--chain", type=int, default=5, help="kills before a completing run")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--time-limit", type=float, default=60)
    parser.add_argument("--exchange-share", type=float, default=0.25,
                        help="share of the kills aimed at the exchange at the end of a run")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    started = time.monotonic()
    template = os.path.join(args.work, "template")
    names, kinds = driver_world.generate(template, args.drivers, seed=seed % 1000)
    program = recovery_check.Program(os.path.abspath(args.prtupg), [os.path.abspath(args.pkxarc_dir)])
    expectations = recovery_check.Expectations(template, program, os.path.join(args.work, "ref"))
    print(f"seed {seed}: {expectations.summary()}")

    # How long an uninterrupted run takes: the kills fall anywhere in it.
    world = os.path.join(args.work, "world")
    recovery_check.copy_world(template, world)
    t0 = time.monotonic()
    program.run(world)
    full_run = time.monotonic() - t0

    quill = os.path.join(world, "C", "QUILLDIR")
    kills = runs_completed_early = chains = checked = aimed_kills = 0
    lost_total = []
    moments = {}
    problems_total = []
    stop_at = started + args.time_limit
    while kills < args.kills and time.monotonic() < stop_at:
        recovery_check.copy_world(template, world)
        before = recovery_check.snapshot_others(world, quill)
        chains += 1
        # The work left shrinks with every kill; a complete run leaves every
        # driver converted, which the next run converts again.
        estimate = full_run
        for _ in range(args.chain):
            if kills >= args.kills or time.monotonic() >= stop_at:
                break
            process = program.start(world)
            t_start = time.monotonic()
            aimed = rng.random() < args.exchange_share
            if aimed:
                aimed = wait_for_exchange(quill, process, full_run * 3)
                if aimed:
                    time.sleep(rng.uniform(0, 0.003))
            else:
                time.sleep(rng.uniform(0, estimate * 1.1))
            delay = time.monotonic() - t_start
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
            process.wait()
            if process.returncode != -signal.SIGKILL:
                runs_completed_early += 1  # ended before the kill: a complete run
                estimate = full_run
            else:
                kills += 1
                aimed_kills += aimed
                estimate = max(estimate - delay, 0.02)
                for seen in recovery_check.situations(quill, expectations):
                    moments[seen] = moments.get(seen, 0) + 1
            problems, lost = recovery_check.check_directory(quill, expectations)
            checked += len(expectations.names)
            lost_total += lost
            problems_total += [f"after kill {kills}: {p}" for p in problems]
        status, transcript = program.run(world)
        problems, lost = recovery_check.check_directory(quill, expectations, final=True)
        checked += len(expectations.names)
        lost_total += lost
        problems_total += [f"chain {chains}, completing run: {p}" for p in problems]
        if status not in (0, 2) or "Driver upgrade" not in transcript:
            problems_total.append(f"chain {chains}: completing run ended with {status}")
        log = os.path.join(quill, "DRVERR.LST")
        if not os.path.exists(log) or b"free memory at exit:" not in recovery_check.read(log):
            problems_total.append(f"chain {chains}: the log of the completing run is incomplete")
        if recovery_check.snapshot_others(world, quill) != before:
            problems_total.append(f"chain {chains}: a file other than the drivers and the log changed")
        if problems_total:
            break
    shutil.rmtree(world, ignore_errors=True)

    elapsed = time.monotonic() - started
    for problem in problems_total[:40]:
        print("FAIL:", problem)
    print(f"kills survived: {kills} ({aimed_kills} once the exchange had begun), "
          f"chains completed by a re-run: {chains}, "
          f"runs that ended before their kill: {runs_completed_early}, "
          f"drivers checked: {checked}, drivers lost: {len(lost_total)}, "
          f"uninterrupted run {full_run:.2f} s, total {elapsed:.1f} s")
    for seen, count in sorted(moments.items()):
        print(f"  kills that left {seen}: {count}")
    # A slow machine (a sanitizer build under load) gets fewer kills into the
    # time; only a sweep that hardly ran proves too little.
    if kills < args.kills and not problems_total:
        print(f"note: only {kills} of {args.kills} kills within {args.time_limit:.0f} s")
        if kills < max(1, args.kills // 4):
            print("FAIL: too few kills to show anything")
            return 1
    return 1 if problems_total or lost_total else 0


if __name__ == "__main__":
    sys.exit(main())
