"""What counts as a recoverable driver, and the check of a driver directory.

A driver is recoverable when NAME.DRV, NAME.OLD or NAME.$$$ holds one of its
known contents, and no file under those names holds anything else (a
half-written file). Its known contents are found by uninterrupted reference
runs of the program on copies of the world:

- its original content;
- its content as the first pass wrote it back: seen in a run on a copy where
  a folder stands in the way of NAME.$$$, so the final write fails (-129),
  the run stops, and the exchange keeps the first pass's NAME.DRV as
  NAME.OLD;
- its converted content: NAME.DRV after a complete run;
- and, since a re-run converts again whatever a kill left under NAME.DRV,
  the same three for every content found, until no new one turns up.
"""

import concurrent.futures
import os
import shutil
import subprocess
import threading

EXTENSIONS = (".DRV", ".OLD", ".$$$")
TEMPORARY_PREFIXES = (".prtupg-", ".pkxarc-")


def base_of(name):
    return name[: name.index(".")] if "." in name else name


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Program:
    """Runs the program in a world folder (the folder holding C and A)."""

    def __init__(self, prtupg, path_dirs, timeout=120):
        self.prtupg = prtupg
        self.env = dict(os.environ, TZ="UTC", PATH=os.pathsep.join(path_dirs + ["/usr/bin", "/bin"]))
        self.timeout = timeout

    def start(self, world, stdout=subprocess.DEVNULL):
        return subprocess.Popen([self.prtupg, "C:", "A:"], cwd=world, env=self.env,
                                stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.DEVNULL)

    def run(self, world):
        """Runs to the end; returns (exit status, transcript)."""
        result = subprocess.run([self.prtupg, "C:", "A:"], cwd=world, env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=self.timeout)
        return result.returncode, result.stdout.decode("utf-8", "replace")


def copy_world(template, target, drivers=None):
    """Copies the template world; with drivers ({name: content}) the driver
    files of the template are left out and these written instead."""
    if os.path.exists(target):
        shutil.rmtree(target)
    ignore = None
    if drivers is not None:
        ignore = lambda folder, names: [n for n in names if n.upper().endswith(EXTENSIONS)]
    shutil.copytree(template, target, ignore=ignore)
    if drivers:
        quill = os.path.join(target, "C", "QUILLDIR")
        for name, content in drivers.items():
            with open(os.path.join(quill, name), "wb") as f:
                f.write(content)


class Expectations:
    """The known contents of every driver of a template world."""

    def __init__(self, template, program, workdir, parallel=4, max_rounds=6):
        self.template = template
        self.program = program
        self.workdir = workdir
        quill = os.path.join(template, "C", "QUILLDIR")
        self.names = sorted(n for n in os.listdir(quill) if n.endswith(".DRV"))
        self.contents = {n: {read(os.path.join(quill, n)): {"original"}} for n in self.names}
        self.converted = set()  # drivers that a complete run converts
        self.two_pass = set()  # drivers whose first pass writes them back
        self.reference_status = None
        self.reference_transcript = ""
        self.runs = 0
        self._local = threading.local()
        self._counter = 0
        self._lock = threading.Lock()
        self._compute(parallel, max_rounds)

    def labels(self, name, content):
        return self.contents[name].get(content)

    def _add(self, name, content, label):
        known = self.contents[name]
        new = content not in known
        known.setdefault(content, set()).add(label)
        return new

    def _world(self):
        """This thread's world: the template's support files, no driver."""
        if not hasattr(self._local, "world"):
            with self._lock:
                self._counter += 1
                world = os.path.join(self.workdir, f"reference{self._counter}")
            copy_world(self.template, world, {})
            quill = os.path.join(world, "C", "QUILLDIR")
            self._local.world = world
            self._local.support = set(os.listdir(quill))
        return self._local.world

    def _full_run(self, drivers):
        """A complete run on drivers {name: content}: name -> converted content."""
        world = os.path.join(self.workdir, "reference-full")
        copy_world(self.template, world, drivers)
        status, transcript = self.program.run(world)
        self.runs += 1
        quill = os.path.join(world, "C", "QUILLDIR")
        results = {}
        for name in drivers:
            path = os.path.join(quill, name)
            if os.path.exists(path):
                results[name] = ("converted", read(path))
            elif os.path.exists(os.path.join(quill, base_of(name) + ".OLD")):
                results[name] = ("kept", read(os.path.join(quill, base_of(name) + ".OLD")))
        shutil.rmtree(world)
        return status, transcript, results

    def _first_pass(self, name, content):
        """The driver's content after its first pass alone."""
        world = self._world()
        quill = os.path.join(world, "C", "QUILLDIR")
        with open(os.path.join(quill, name), "wb") as f:
            f.write(content)
        blocker = os.path.join(quill, base_of(name) + ".$$$")
        os.mkdir(blocker)
        self.program.run(world)
        old = os.path.join(quill, base_of(name) + ".OLD")
        result = read(old) if os.path.exists(old) else None
        os.rmdir(blocker)
        for entry in os.listdir(quill):
            if entry not in self._local.support:
                os.remove(os.path.join(quill, entry))
        return result

    def _compute(self, parallel, max_rounds):
        os.makedirs(self.workdir, exist_ok=True)
        pending = {n: [c] for n, known in self.contents.items() for c in known}
        first = first_round = True
        for _ in range(max_rounds):
            batch = {n: todo.pop() for n, todo in pending.items() if todo}
            if not batch:
                break
            status, transcript, results = self._full_run(batch)
            if first:
                self.reference_status, self.reference_transcript = status, transcript
                self.converted = {n for n, (label, _) in results.items() if label == "converted"}
                first = False
            for name, (label, content) in results.items():
                if self._add(name, content, label):
                    pending[name].append(content)
            with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
                passes = dict(zip(batch, pool.map(lambda item: self._first_pass(*item),
                                                   batch.items())))
            self.runs += len(batch)
            if first_round:
                self.two_pass = {n for n, c in passes.items() if c is not None and c != batch[n]}
            first_round = False
            for name, content in passes.items():
                if content is not None and self._add(name, content, "first pass"):
                    pending[name].append(content)
        else:
            if any(pending.values()):
                raise RuntimeError("the contents of the drivers do not settle")

    def summary(self):
        counts = {}
        for known in self.contents.values():
            for labels in known.values():
                for label in labels:
                    counts[label] = counts.get(label, 0) + 1
        return (f"{len(self.names)} drivers, {len(self.converted)} converted by a complete run, "
                f"{len(self.two_pass)} with a first-pass content of their own; "
                f"{sum(len(k) for k in self.contents.values())} known contents "
                f"({', '.join(f'{k} {v}' for k, v in sorted(counts.items()))}) "
                f"from {self.runs} reference runs")


def check_directory(quill, expectations, final=False):
    """Checks every driver of the directory. Returns (problems, lost):
    problems lists what is wrong, lost the names of drivers with no known
    content under any of their names.

    final: the directory after a completed run: no NAME.$$$, no temporary
    file, each driver that a complete run converts present as NAME.DRV with
    a converted content, each other driver kept as NAME.OLD."""
    problems = []
    lost = []
    present = set(os.listdir(quill))
    for name in expectations.names:
        base = base_of(name)
        found = {}
        for ext in EXTENSIONS:
            if base + ext in present:
                found[ext] = read(os.path.join(quill, base + ext))
        good = False
        for ext, content in found.items():
            labels = expectations.labels(name, content)
            if labels is None:
                problems.append(f"{base}{ext}: not a known content of {name} "
                                f"({len(content)} bytes; half-written?)")
            else:
                good = True
        if not good:
            lost.append(name)
            problems.append(f"{name}: lost (present: {sorted(found) or 'nothing'})")
            continue
        if final:
            if ".$$$" in found:
                problems.append(f"{base}.$$$ left after a completed run")
            if name in expectations.converted:
                labels = expectations.labels(name, found.get(".DRV", b"")) or set()
                if "converted" not in labels:
                    problems.append(f"{name} not converted after a completed run")
            elif ".DRV" in found or ".OLD" not in found:
                problems.append(f"{name} not kept as {base}.OLD after a completed run")
    if final:
        for entry in present:
            if entry.startswith(TEMPORARY_PREFIXES):
                problems.append(f"temporary file {entry} left after a completed run")
    return problems, lost


def snapshot_others(root, skip_dir):
    """Contents of every file under root outside skip_dir's driver files and logs,
    for the test that nothing else changed."""
    out = {}
    for folder, _, files in os.walk(root):
        for f in files:
            path = os.path.join(folder, f)
            if folder == skip_dir and (f.upper().endswith(EXTENSIONS) or
                                       f in ("DRVERR.LST", "DRVERR.BAK") or
                                       f.startswith(TEMPORARY_PREFIXES)):
                continue
            out[os.path.relpath(path, root)] = read(path)
    return out


def situations(quill, expectations):
    """The moments of a run that the directory shows, for the figures: which
    of the interesting states some driver is in."""
    seen = set()
    present = set(os.listdir(quill))
    if any(e.startswith(TEMPORARY_PREFIXES) for e in present):
        seen.add("a temporary file")
    for name in expectations.names:
        base = base_of(name)
        drv, new = base + ".DRV" in present, base + ".$$$" in present
        if drv and new:
            seen.add("NAME.$$$ beside NAME.DRV")
        if drv:
            labels = expectations.labels(name, read(os.path.join(quill, name))) or set()
            if "first pass" in labels and not labels & {"original", "converted"}:
                seen.add("first-pass content under NAME.DRV")
            if "converted" in labels and name not in expectations.two_pass:
                seen.add("converted content under NAME.DRV")
    return seen
