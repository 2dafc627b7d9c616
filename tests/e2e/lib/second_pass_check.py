"""Runs the program on generated worlds in which some drivers fail in their
second pass, and checks that every driver not updated is kept as the user
had it: each NAME.OLD holds the bytes of the NAME.DRV the run found, and
`--restore` gives those bytes back under NAME.DRV.

    second_pass_check.py PRTUPG BIN_DIR WORK [--drivers N] [--seeds S...]
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver_world  # noqa: E402


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_world(prtupg, env, root, drivers, seed):
    problems = []
    names, kinds = driver_world.generate(root, drivers=drivers, seed=seed, relapse=True)
    quill = os.path.join(root, "C", "QUILLDIR")
    originals = {name: read(os.path.join(quill, name)) for name in names}
    relapsing = [name for name in names if kinds[name] == "relapse"]
    if not relapsing:
        return [f"seed {seed}: the world has no driver that fails its second pass"]

    run = subprocess.run([prtupg, "C:", "A:"], cwd=root, env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=120)
    log = read(os.path.join(quill, "DRVERR.LST")).decode("latin-1")
    for name in relapsing:
        if f"{name} : -116\r\n" not in log:
            problems.append(f"seed {seed}: {name} not logged with -116")
    kept = []
    for name in names:
        old = os.path.join(quill, name[:-4] + ".OLD")
        if os.path.exists(old):
            kept.append(name)
            if read(old) != originals[name]:
                problems.append(f"seed {seed}: {name[:-4]}.OLD is not the driver the run found")
    missing = sorted(set(relapsing) - set(kept))
    if missing:
        problems.append(f"seed {seed}: not kept as .OLD: {' '.join(missing)}")
    strays = [n for n in os.listdir(quill) if n.startswith(".") or n.endswith(".$$$")]
    if strays:
        problems.append(f"seed {seed}: left behind: {' '.join(sorted(strays))}")

    restore = subprocess.run([prtupg, "--restore", "C:"], cwd=root, env=env, input=b"y",
                             capture_output=True, timeout=60)
    if restore.returncode != 0:
        problems.append(f"seed {seed}: --restore exited {restore.returncode} "
                        f"(run exited {run.returncode})")
    for name in kept:
        path = os.path.join(quill, name)
        if not os.path.exists(path) or read(path) != originals[name]:
            problems.append(f"seed {seed}: --restore did not give back {name} as it was")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("prtupg")
    parser.add_argument("bin_dir")
    parser.add_argument("work")
    parser.add_argument("--drivers", type=int, default=150)
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3, 4, 5])
    args = parser.parse_args()
    env = dict(os.environ, TZ="UTC", PATH=os.pathsep.join([args.bin_dir, "/usr/bin", "/bin"]))
    problems = []
    for seed in args.seeds:
        root = os.path.join(args.work, f"world{seed}")
        shutil.rmtree(root, ignore_errors=True)
        problems += check_world(args.prtupg, env, root, args.drivers, seed)
        shutil.rmtree(root, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
