"""Checks prtupg --preview against the real run on a world.

    preview_check.py PRTUPG BIN_DIR WORLD

Runs `prtupg --preview --json C: A:` in WORLD and checks that no file or
folder under it changed (names, bytes, modification, change and access
times; the world's files are the test's own, so reads may keep them) and
that the private folder of the fetches is gone. Then runs `prtupg C: A:` on
a copy of WORLD and checks that the preview told what that run did: each
driver's code (DRVERR.LST), its end as NAME.DRV or NAME.OLD, the strings and
font names of each converted driver, the support files fetched, the drivers
kept as .OLD, the run's code and the exit status. Prints one line per
fault and exits 1 when there is any.
"""

import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys

LOG_LINE = re.compile(r"^(.*) : (-?\d+)$")
DRIVER_NAME = re.compile(r"^[^ .]{1,8}\.DRV$")
KEEPS_OWN_NAME = (".DRV", ".OLD", ".$$$")


def quiet_open(path, flags):
    """Opens without touching the access time, so that the snapshot itself
    changes none."""
    return os.open(path, flags | os.O_NOATIME)


def snapshot(root):
    """Every entry under root with what a run must not change."""
    out = {}

    def visit(folder, relative):
        fd = quiet_open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            names = sorted(os.listdir(fd))
        finally:
            os.close(fd)
        for name in names:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            digest = None
            if stat.S_ISREG(info.st_mode):
                fd = quiet_open(path, os.O_RDONLY)
                with os.fdopen(fd, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            key = os.path.join(relative, name)
            out[key] = (info.st_mode, info.st_size, info.st_mtime_ns, info.st_ctime_ns,
                        info.st_atime_ns, digest)
            if stat.S_ISDIR(info.st_mode):
                visit(path, key)

    visit(root, "")
    info = os.lstat(root)
    out["."] = (info.st_mode, info.st_mtime_ns, info.st_ctime_ns, info.st_atime_ns)
    return out


def run(prtupg, bin_dir, cwd, args, tmp):
    env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", TMPDIR=tmp, TZ="UTC",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for key in [k for k in env if k.startswith("DOSDRIVE_")]:
        del env[key]
    done = subprocess.run([prtupg] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def quill(world):
    return os.path.join(world, "C", "QUILLDIR")


def read_log(folder):
    """The per-driver lines and the closing codes of DRVERR.LST."""
    drivers, closing = {}, {}
    path = os.path.join(folder, "DRVERR.LST")
    if not os.path.exists(path):
        return drivers, closing
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            match = LOG_LINE.match(raw)
            if not match:
                continue
            label, code = match.group(1), int(match.group(2))
            if DRIVER_NAME.match(label):
                drivers[label] = code
            else:
                closing[label.strip()] = code
    return drivers, closing


def records(path, key):
    """The values of the KEY string records of a driver file, in file order,
    as the text between their quotes."""
    values = []
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\r\n"):
            if raw.startswith(f"S-{key}: :"):
                value = raw[len(f"S-{key}: :"):]
                values.append(value.split('"')[1] if '"' in value else value)
    return values


def changed_support_files(before, after):
    """The support files the run unpacked: new or replaced, not drivers or logs."""
    return {name for name, now in after.items()
            if not name.upper().endswith(KEEPS_OWN_NAME) and
            not name.upper().startswith("DRVERR.") and before.get(name) != now}


def files_of(folder):
    """Each file's bytes, time and inode: an unpacked or renamed file is a
    new inode even where its bytes and time are those it replaced."""
    out = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        info = os.stat(path)
        with open(path, "rb") as f:
            out[name] = (f.read(), info.st_mtime_ns, info.st_ino)
    return out


def main():
    prtupg, bin_dir, world = sys.argv[1], sys.argv[2], sys.argv[3]
    faults = []
    tmp = world + ".tmp"
    os.makedirs(tmp, exist_ok=True)

    before = snapshot(world)
    status, output = run(prtupg, bin_dir, world, ["--preview", "--json", "C:", "A:"], tmp)
    if snapshot(world) != before:
        changed = sorted(k for k in set(before) | set(snapshot(world))
                         if before.get(k) != snapshot(world).get(k))
        faults.append(f"the preview changed the world: {changed[:5]}")
    if os.listdir(tmp):
        faults.append(f"the preview left {os.listdir(tmp)} in its temporary folder")
    try:
        report = json.loads(output)
    except ValueError:
        print(f"FAIL: the preview's output is not JSON: {output[:200]!r}")
        return 1
    if status != report["exit_status"]:
        faults.append(f"the preview ended with {status}, its report says {report['exit_status']}")
    if report.get("format_version") != 1:
        faults.append(f"the report's format_version is {report.get('format_version')!r}, not 1")

    copy = world + ".real"
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(world, copy, symlinks=True)
    support_before = files_of(quill(copy))
    real_status, _ = run(prtupg, bin_dir, copy, ["C:", "A:"], tmp)
    folder = quill(copy)
    logged, closing = read_log(folder)

    if real_status != report["exit_status"]:
        faults.append(f"exit status: preview {report['exit_status']}, run {real_status}")
    if closing.get("MYEXIT =") != report["run_code"]:
        faults.append(f"run code: preview {report['run_code']}, run {closing.get('MYEXIT =')}")
    reported = set()
    for driver in report["drivers"]:
        name, code = driver["name"], driver["code"]
        base = name[:-4]
        if code not in (None, 0) and not driver["ends_run"]:
            reported.add(name)
            if logged.get(name) != code:
                faults.append(f"{name}: preview {code}, log {logged.get(name)}")
        elif name in logged:
            faults.append(f"{name}: preview {code}, but the log has {logged[name]}")
        if driver["ends_run"] and closing.get("Terminated with") != code:
            faults.append(f"{name}: ends the run with {code}, log {closing.get('Terminated with')}")
        if not os.path.exists(os.path.join(folder, driver["ends_as"])):
            faults.append(f"{name}: the preview says it ends as {driver['ends_as']}; it does not")
        if code == 0 and driver["ends_as"] == base + ".DRV":
            path = os.path.join(folder, base + ".DRV")
            written = records(path, "FS")
            told = [font["new"] if font["new"] is not None else font["old"]
                    for font in driver["fonts"]]
            if written != told:
                faults.append(f"{name}: fonts written {written}, preview {told}")
            for change in driver["strings"]:
                value = records(path, change["keyword"])
                if value != ([change["new"]] if change["new"] is not None else []):
                    faults.append(f"{name}: {change['keyword']} written {value}, "
                                  f"preview {change['new']}")
    for name in logged:
        if name not in reported:
            faults.append(f"{name}: logged with {logged[name]}, the preview told otherwise")

    fetched = set()
    for fetch in report["fetches"]:
        fetched.update(fetch["unpacked"])
    support_after = files_of(folder)
    really = changed_support_files(support_before, support_after)
    if fetched != really:
        faults.append(f"fetched files: preview {sorted(fetched)}, run {sorted(really)}")

    olds = {name for name, now in support_after.items()
            if name.endswith(".OLD") and support_before.get(name) != now}
    if olds != set(report["old_drivers"]):
        faults.append(f".OLD drivers: preview {sorted(report['old_drivers'])}, run {sorted(olds)}")

    shutil.rmtree(copy, ignore_errors=True)
    shutil.rmtree(tmp, ignore_errors=True)
    for fault in faults:
        print(f"FAIL: {os.path.basename(world)}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
