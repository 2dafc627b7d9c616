#!/usr/bin/env python3
"""Generates a large, valid PRTUPG world for benchmarking.

The world is a folder holding two drives:

  C/QUILLDIR/   the driver directory: NAME.DRV drivers, PRINTER.MFG, the
                font-name lists (CARTn.LST for CLST, SOFTn.LST for SLST)
                and the font files (FNTnn.FFF default font files,
                CRTnn.FFF named by CLST lists, SFTnn.FFF named by SLST lists)
  A/PRTUPG.001  a catalogue that lists no support file, so nothing is
                ever fetched

Every driver names one manufacturer and model of PRINTER.MFG, chosen
uniformly over the whole file, so that a sequential lookup reads far.
Every model gives a TBL, CLST, SLST, FF and DOWN string. The fonts of a
driver fall into three kinds: without SRCN (matched against the model's
default font file), with SRCN only (looked up in the CLST list) and with
SRCN and SRCF (looked up in the SLST list); the source names are spread
over the whole list. Most fonts carry the FS string of a candidate of the
font file they are sent to; the others have an FS found nowhere and are
matched by score. One driver in twenty has a font whose OR value no
candidate has, so that it needs the second pass.

The first driver is STANDARD.DRV, so a run that converts everything ends
with status 0. Every file is written with CR LF line ends; every name is a
valid 8.3 name in capitals. The world depends only on the options: the
same seed gives the same bytes.
"""

import argparse
import os
import random
import shutil
import sys

TF_NAMES = ["Courier", "Roman", "Sans", "Gothic",
            "Prestige", "Elite", "Script", "Line Printer"]
SYMBOL_SETS = ["ASCII", "Roman-8", "Line draw", "PC-8"]
PLUGGABLE_NUMBERS = ["1318010", "1318030", "1318040", "1318050", "1318060"]
NO_CANDIDATE_OR = 9   # an OR value that no candidate of any font file has


def q(text):
    """A name as data files hold it: between double quotes."""
    return '"' + text + '"'


class World:
    def __init__(self, args):
        self.drivers = args.drivers
        self.fonts = args.fonts
        self.makers = args.makers
        self.models = args.models
        self.candidates = args.candidates
        self.entries = args.list_entries
        self.seed = args.seed
        self.name_lists = args.name_lists
        self.default_files = args.default_font_files
        self.list_files = args.list_font_files
        self.epson = self.makers // 2 if self.makers > 1 else -1

    def rng(self, *key):
        return random.Random(":".join(str(k) for k in (self.seed,) + key))

    # --- names --------------------------------------------------------------

    def maker_name(self, m):
        return "Epson" if m == self.epson else "Maker %04d" % m

    @staticmethod
    def model_name(m, k):
        return "Model %04d-%02d" % (m, k)

    def model_files(self, m, k):
        """The default font file, CLST list and SLST list of a model."""
        g = m * self.models + k
        return ("FNT%02d" % (g % self.default_files),
                "CART%d" % (g % self.name_lists),
                "SOFT%d" % ((g * 3 + 1) % self.name_lists))

    def pluggable_slots(self):
        """List positions that hold the canonical pluggable-cartridge names."""
        if self.entries < 10:
            return {}
        n = len(PLUGGABLE_NUMBERS)
        return {self.entries * (p + 1) // (n + 1): PLUGGABLE_NUMBERS[p]
                for p in range(n)}

    def list_entry(self, kind, lst, e):
        """(NAM text, font file base name) of entry e of a name list."""
        if kind == "CART":
            slots = self.pluggable_slots()
            if e in slots:
                name = "Pluggable Cartridge No. " + slots[e]
            else:
                name = "Cartridge %d-%03d" % (lst, e)
            return name, "CRT%02d" % ((lst * self.entries + e) % self.list_files)
        return ("Soft fonts %d-%03d" % (lst, e),
                "SFT%02d" % ((lst * self.entries + e * 7) % self.list_files))

    def candidate_tf(self, j):
        """Candidates stand in contiguous blocks, one per TF text."""
        return TF_NAMES[j * len(TF_NAMES) // self.candidates]

    def candidate_or(self, j):
        return 1 if j % 10 == 9 else 0

    # --- files --------------------------------------------------------------

    def font_file(self, base):
        r = self.rng("fff", base)
        out = [".. Font file " + base]
        prev_tf = None
        for j in range(self.candidates):
            tf = self.candidate_tf(j)
            if j:
                out.append("-----" if tf == prev_tf else "#####")
            prev_tf = tf
            out.append("S-TF: :" + q(tf))
            out.append("S-FS: :" + q("%s %s %d" % (tf, base, j)))
            out.append("S-MAP: :" + q("MAP" + base[-2:]))
            if r.random() < 0.3:
                out.append("S-KRN: :" + q("KRN%d" % (j % 5)))
            if r.random() < 0.5:
                out.append("S-SS: :" + q(SYMBOL_SETS[j % len(SYMBOL_SETS)]))
            if self.candidate_or(j):
                out.append("V-OR: :1")
            out.append("V-WD: :%d" % r.randint(5, 30))
            out.append("V-HT: :%d" % r.randint(6, 30))
            if r.random() < 0.4:
                out.append("V-ST: :1")
            out.append("V-WT: :%d" % r.randint(0, 5))
            out.append("V-PT: :%d" % r.randint(8, 24))
            if r.random() < 0.2:
                out.append("V-DL: :1")
        out.append("END")
        return out

    def name_list(self, kind, lst):
        out = [".. Font-name list %s%d: source name and its font file" % (kind, lst)]
        for e in range(self.entries):
            if e:
                out.append("-----")
            name, ff = self.list_entry(kind, lst, e)
            out.append("S-NAM: :" + q(name))
            out.append("S-FF:  :" + q(ff))
        out.append("END")
        return out

    def manufacturers_file(self):
        out = [".. Printer manufacturers file: one block per manufacturer,",
               ".. its model sections after \"-\" lines, blocks ended by \"#\"."]
        for m in range(self.makers):
            if m:
                out.append("#####")
            out.append("S-MFG: :" + q(self.maker_name(m)))
            for k in range(self.models):
                ff, clst, slst = self.model_files(m, k)
                g = m * self.models + k
                out.append("-----")
                out.append("S-MOD: :" + q(self.model_name(m, k)))
                out.append("S-TBL: :" + q("T%05d" % g))
                out.append("S-CLST: :" + q(clst))
                out.append("S-SLST: :" + q(slst))
                out.append("S-FF:  :" + q(ff))
                out.append("S-DOWN: :" + q("DWN%d" % (g % 7)))
                if g % 3 == 0:
                    out.append("V-CART: :%d" % (g % 4 + 1))
        out.append("END")
        return out

    def driver(self, i):
        """The lines of driver i and whether it needs the second pass."""
        pick = self.rng("model", i)
        m = pick.randrange(self.makers)
        k = pick.randrange(self.models)
        r = self.rng("driver", i)
        ff, clst, slst = self.model_files(m, k)

        mfg = self.maker_name(m)
        if m == self.epson:
            mfg = ["Epson", "Epson X", "Epson Q"][i % 3]
        out = [".. Printer driver %d" % i,
               "S-MFG: :" + q(mfg),
               "S-MOD: :" + q(self.model_name(m, k)),
               "S-TBL: :" + q("OLD%02d" % (i % 97)),
               "S-FF: :" + q("OLDFONT")]
        if i % 4 == 1:
            out.append("S-CLST: :" + q("OLDCART"))
        out.append("V-PORT: :%d" % (i % 3 + 1))
        if i % 5 == 0:
            out.append("V-WHERE: :2")
        if i % 7 == 3:
            out.append("V-FONTID: :5")

        for s in range(3):
            out.append("######" if s == 0 else "------")
            out.append("S-TSN: :" + q(SYMBOL_SETS[(i + s) % len(SYMBOL_SETS)]))
            out.append("V-TSI: :%d" % r.randint(1, self.fonts))
            if r.random() < 0.5:
                out.append("V-TSA: :1")
            if r.random() < 0.3:
                out.append("V-TSC: :%d" % r.randint(1, 3))

        retry = i % 20 == 7
        no_match_font = r.randrange(self.fonts) if retry else -1
        unused_defaults = list(range(self.candidates))
        r.shuffle(unused_defaults)
        prev_tf = None
        for j in range(self.fonts):
            lines = []
            kind = r.random()
            srcn = srcf = None
            if kind < 0.5:
                target = ff
            else:
                lst_kind, lst = (("CART", int(clst[4:])) if kind < 0.75
                                 else ("SOFT", int(slst[4:])))
                e = r.randrange(self.entries)
                srcn, target = self.list_entry(lst_kind, lst, e)
                if srcn.startswith("Pluggable Cartridge No. ") and r.random() < 0.5:
                    srcn = srcn.replace("Cartridge ", "", 1)
                if lst_kind == "SOFT":
                    srcf = "S%d" % (e % 10)

            or_value = 0
            if j == no_match_font:
                tf = TF_NAMES[r.randrange(len(TF_NAMES))]
                fs = "%s old %d-%d" % (tf, i, j)
                or_value = NO_CANDIDATE_OR
            elif r.random() < 0.7 and (srcn is not None or unused_defaults):
                c = unused_defaults.pop() if srcn is None else r.randrange(self.candidates)
                tf = self.candidate_tf(c)
                fs = "%s %s %d" % (tf, target, c)
                or_value = self.candidate_or(c)
            else:
                tf = TF_NAMES[r.randrange(len(TF_NAMES))]
                fs = "%s old %d-%d" % (tf, i, j)

            marker = "#%d####" if tf != prev_tf else "-%d----"
            lines.append(marker % (j + 1))
            prev_tf = tf
            lines.append("S-TF: :" + q(tf))
            lines.append("S-FS: :" + q(fs))
            if r.random() < 0.3:
                lines.append("S-MAP: :" + q("OLDMAP"))
            if srcn is not None:
                lines.append("S-SRCN: :" + q(srcn))
            if srcf is not None:
                lines.append("S-SRCF: :" + q(srcf))
            if r.random() < 0.4:
                lines.append("S-SS: :" + q(SYMBOL_SETS[r.randrange(len(SYMBOL_SETS))]))
            if or_value:
                lines.append("V-OR: :%d" % or_value)
            lines.append("V-USED: :1")
            lines.append("V-WD: :%d" % r.randint(5, 30))
            lines.append("V-HT: :%d" % r.randint(6, 30))
            if r.random() < 0.4:
                lines.append("V-ST: :1")
            if r.random() < 0.5:
                lines.append("V-WT: :%d" % r.randint(1, 5))
            out.extend(lines)
        out.append("")
        out.append("END")
        return out, retry

    def driver_file_name(self, i):
        return "STANDARD.DRV" if i == 0 else "D%07d.DRV" % i


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("out", help="folder to create (its C and A drives are replaced)")
    p.add_argument("--drivers", type=int, default=2000)
    p.add_argument("--fonts", type=int, default=40, help="fonts per driver")
    p.add_argument("--makers", type=int, default=200, help="manufacturer blocks")
    p.add_argument("--models", type=int, default=10, help="models per manufacturer")
    p.add_argument("--candidates", type=int, default=150, help="fonts per font file")
    p.add_argument("--list-entries", type=int, default=100, help="entries per name list")
    p.add_argument("--name-lists", type=int, default=4,
                   help="CLST lists, and as many SLST lists")
    p.add_argument("--default-font-files", type=int, default=8)
    p.add_argument("--list-font-files", type=int, default=12,
                   help="font files named by the CLST lists, and as many by the SLST lists")
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args(argv)
    limits = [("drivers", 1, 9999999), ("fonts", 1, 9999), ("makers", 1, None),
              ("models", 1, None), ("candidates", 2 * len(TF_NAMES), None),
              ("list_entries", 1, 999), ("name_lists", 1, 10),
              ("default_font_files", 1, 100), ("list_font_files", 1, 100)]
    for name, low, high in limits:
        v = getattr(a, name)
        if v < low or (high is not None and v > high):
            p.error("--%s must be %s%s" % (name.replace("_", "-"),
                    "at least %d" % low, "" if high is None else " and at most %d" % high))
    return a


def main(argv):
    args = parse_args(argv)
    w = World(args)
    drive_c = os.path.join(args.out, "C")
    drive_a = os.path.join(args.out, "A")
    for d in (drive_c, drive_a):
        if os.path.exists(d):
            shutil.rmtree(d)
    qdir = os.path.join(drive_c, "QUILLDIR")
    os.makedirs(qdir)
    os.makedirs(drive_a)

    write_lines(os.path.join(drive_a, "PRTUPG.001"), ["#", "BENCH.ARC", "B1", "END"])
    write_lines(os.path.join(qdir, "PRINTER.MFG"), w.manufacturers_file())
    for kind in ("CART", "SOFT"):
        for lst in range(w.name_lists):
            write_lines(os.path.join(qdir, "%s%d.LST" % (kind, lst)), w.name_list(kind, lst))
    bases = (["FNT%02d" % n for n in range(w.default_files)]
             + ["CRT%02d" % n for n in range(w.list_files)]
             + ["SFT%02d" % n for n in range(w.list_files)])
    for base in bases:
        write_lines(os.path.join(qdir, base + ".FFF"), w.font_file(base))
    retries = 0
    for i in range(w.drivers):
        lines, retry = w.driver(i)
        retries += retry
        write_lines(os.path.join(qdir, w.driver_file_name(i)), lines)

    total = sum(os.path.getsize(os.path.join(qdir, n)) for n in os.listdir(qdir))
    print("%s: %d drivers of %d fonts (%d with a font that no candidate fits), %d x %d models, "
          "%d font files of %d fonts, %d+%d name lists of %d entries, %.1f MB"
          % (args.out, w.drivers, w.fonts, retries, w.makers, w.models, len(bases),
             w.candidates, w.name_lists, w.name_lists, w.entries, total / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
