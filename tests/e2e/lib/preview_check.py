"""Checks prtupg --preview against the real run on a world.

    preview_check.py PRTUPG BIN_DIR WORLD [--read-only]

Runs `prtupg --preview --json C: A:` in WORLD and checks that no file or
folder under it changed (names, bytes, modification, change and access
times; the world's files are the test's own, so reads may keep them) and
that the private folder of the fetches is gone. Then runs `prtupg C: A:` on
a copy of WORLD and checks that the preview told what that run did: each
driver's code (DRVERR.LST), the file it ends as (its converted file, the
driver as it was found or as the run rewrote it, or none when an unpacked
file replaced it), the strings and font names of each converted driver,
the support files fetched, the drivers kept as .OLD, the run's code and
the exit status. Prints one line per fault and exits 1 when there is any.

With --read-only both runs find C:\\QUILLDIR read-only: a read-only bind
mount in a mount namespace of their own when run as root (whom permissions
would not stop), the folder's write permission taken away otherwise. Exits
77 when root cannot make the mount.
"""

import hashlib
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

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


# Runs the command given after the folder with the folder bind-mounted
# read-only over itself.
READ_ONLY_MOUNT = ('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && '
                   'shift && exec "$@"')


def read_only_prefix(folder):
    """What runs a command with the folder read-only, for root; None for
    others, whose folder loses its write permission instead."""
    if os.geteuid() != 0:
        return None
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", READ_ONLY_MOUNT, "sh",
            folder]


def can_mount_read_only():
    folder = tempfile.mkdtemp()
    try:
        done = subprocess.run(read_only_prefix(folder) + ["sh", "-c", f"! touch {folder}/x"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return done.returncode == 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run(prtupg, bin_dir, cwd, args, tmp, read_only=False):
    env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", TMPDIR=tmp, TZ="UTC",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for key in [k for k in env if k.startswith("DOSDRIVE_")]:
        del env[key]
    prefix = (read_only_prefix(quill(cwd)) if read_only else None) or []
    done = subprocess.run(prefix + [prtupg] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def screen_code(transcript):
    """The run's code as its final screen shows it: " (-121) " after a
    failure, none after "Driver upgrade completed."."""
    codes = re.findall(r"^ \((-?\d+)\) *$", transcript, re.M)
    if codes:
        return int(codes[-1])
    return 0 if "Driver upgrade completed." in transcript else None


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


def archive_members(world, bin_dir, archive):
    """The bytes of each member of the archive on A:, by name, as the
    extractor gives them."""
    members = {}
    diskette = os.path.join(world, "A")
    names = [n for n in os.listdir(diskette) if n.upper() == archive.upper()]
    if names:
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([os.path.join(bin_dir, "pkxarc"), "-r",
                            os.path.join(diskette, names[0]), "*.*"], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for name in os.listdir(folder):
                members[name.upper()] = read_bytes(os.path.join(folder, name))
    return members


def drivers_as_found(world, bin_dir, fetches, originals):
    """Each file's bytes when the run searches for drivers: the world's,
    but for what the fetch of PRINTER.MFG, the only one before the search,
    unpacked over them."""
    found = {name: data for name, (data, _, _) in originals.items()}
    if fetches and fetches[0]["file"] == "PRINTER.MFG":
        members = archive_members(world, bin_dir, fetches[0]["archive"])
        found.update({name: members.get(name) for name in fetches[0]["unpacked"]})
    return found


def changed_support_files(before, after):
    """The support files the run unpacked: new or replaced, not drivers or logs."""
    return {name for name, now in after.items()
            if not name.upper().endswith(KEEPS_OWN_NAME) and
            not name.upper().startswith("DRVERR.") and before.get(name) != now}


def read_bytes(path):
    """The file's bytes; None when there is none."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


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
    read_only = sys.argv[4:] == ["--read-only"]
    if read_only and read_only_prefix(world) and not can_mount_read_only():
        print("skipped: no read-only bind mount can be made here")
        return 77
    faults = []
    tmp = world + ".tmp"
    os.makedirs(tmp, exist_ok=True)
    originals = files_of(quill(world))
    if read_only and not read_only_prefix(world):
        os.chmod(quill(world), 0o555)

    before = snapshot(world)
    status, output = run(prtupg, bin_dir, world, ["--preview", "--json", "C:", "A:"], tmp,
                         read_only)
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
    real_status, transcript = run(prtupg, bin_dir, copy, ["C:", "A:"], tmp, read_only)
    folder = quill(copy)
    logged, closing = read_log(folder)
    # Without a log (a directory that cannot be written) the screen tells
    # the run's code, and no driver's.
    has_log = os.path.exists(os.path.join(folder, "DRVERR.LST"))
    if not has_log and not any("DRVERR.LST cannot be written" in n for n in report["notes"]):
        faults.append("the run wrote no DRVERR.LST; the preview does not say so")
    run_code = closing.get("MYEXIT =") if has_log else screen_code(transcript)

    if real_status != report["exit_status"]:
        faults.append(f"exit status: preview {report['exit_status']}, run {real_status}")
    if run_code != report["run_code"]:
        faults.append(f"run code: preview {report['run_code']}, run {run_code}")
    found = drivers_as_found(world, bin_dir, report["fetches"], originals)
    copies = {}  # the bytes the archives fetched hold for each name
    for archive in {fetch["archive"] for fetch in report["fetches"]}:
        for member, data in archive_members(world, bin_dir, archive).items():
            copies.setdefault(member, set()).add(data)
    unpacked = {name for fetch in report["fetches"] for name in fetch["unpacked"]}
    reported = set()
    for driver in report["drivers"]:
        name, code, ends_as = driver["name"], driver["code"], driver["ends_as"]
        base = name[:-4]
        original = found.get(name)
        if has_log:
            if code not in (None, 0) and not driver["ends_run"]:
                reported.add(name)
                if logged.get(name) != code:
                    faults.append(f"{name}: preview {code}, log {logged.get(name)}")
            elif name in logged:
                faults.append(f"{name}: preview {code}, but the log has {logged[name]}")
            if driver["ends_run"] and closing.get("Terminated with") != code:
                faults.append(f"{name}: ends the run with {code}, "
                              f"log {closing.get('Terminated with')}")
        if ends_as is None:
            # A file unpacked over it: its name came out of an archive, and
            # the driver as found is not kept.
            if not {name, base + ".$$$"} & unpacked:
                faults.append(f"{name}: the preview says a fetch replaces it; none unpacks it")
            kept = read_bytes(os.path.join(folder, base + ".OLD"))
            if code != 0 and kept == original and original not in copies.get(name, ()):
                faults.append(f"{name}: the preview says it is lost; the run keeps it as .OLD")
            continue
        left = read_bytes(os.path.join(folder, ends_as))
        if left is None:
            faults.append(f"{name}: the preview says it ends as {ends_as}; it does not")
        elif code != 0 and left != original and not driver["second_pass"]:
            # Not converted: the driver as found, or the run's own rewrite of
            # it before a second pass.
            faults.append(f"{name}: ends as {ends_as}, which does not hold the driver")
        elif code == 0:
            path = os.path.join(folder, ends_as)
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

    # Drivers an archive holds are told by where each driver ends.
    fetched = {name for name in unpacked if not name.upper().endswith(KEEPS_OWN_NAME)}
    support_after = files_of(folder)
    really = changed_support_files(support_before, support_after)
    if fetched != really:
        faults.append(f"fetched files: preview {sorted(fetched)}, run {sorted(really)}")

    olds = {name for name, now in support_after.items()
            if name.endswith(".OLD") and support_before.get(name) != now}
    if olds != set(report["old_drivers"]):
        faults.append(f".OLD drivers: preview {sorted(report['old_drivers'])}, run {sorted(olds)}")

    for tree in (world, copy):
        if read_only and not read_only_prefix(world):
            os.chmod(quill(tree), 0o755)
    shutil.rmtree(copy, ignore_errors=True)
    shutil.rmtree(tmp, ignore_errors=True)
    for fault in faults:
        print(f"FAIL: {os.path.basename(world)}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
