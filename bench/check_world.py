#!/usr/bin/env python3
"""Checks that a generated world is valid input for a PRTUPG run.

Reads the world the way the program does (keyword sections, driver layout,
printer lookup, name lists, font files, font choice) and reports, for every
driver, whether its conversion would succeed and whether it needs a second
pass. The font choice is checked under each of the three readings of the TF
rule in the scoring step (TF ignored, only candidates of the same TF, only
candidates of another TF), so the world converts whichever one a build uses.

Exits 0 when every file is well formed and every driver converts, 1 otherwise.
This is a model for validating the generator, not a second implementation:
it computes no output files.
"""

import os
import re
import sys

DRIVER_S = ["MFG", "MOD", "TBL", "DOWN", "CLST", "SLST", "FF"]
DRIVER_V = ["PORT", "ACC", "WHERE", "OR", "CART", "RESFNT", "LOAD", "FONTID"]
SYMSET_S = ["TSN"]
SYMSET_V = ["TSI", "TSA", "TSC"]
FONT_S = ["TF", "FS", "SMAP", "SRCF", "MAP", "KRN", "XLT", "SRCN", "SS"]
FONT_V = ["OR", "SS", "WD", "HT", "ST", "WT", "RE", "DL", "SCI", "SC", "SSC", "USED", "PT"]
MAKER_S = ["MFG"]
MODEL_S = ["MOD", "TBL", "CLST", "SLST", "FF", "DOWN"]
MODEL_V = ["CART"]
LIST_S = ["NAM", "FF"]

MANUFACTURER_RENAMES = {'"Epson X"': '"Epson"', '"Epson Q"': '"Epson"',
                        '"292/293 IBM"': '"292/293/294 IBM"',
                        '"P9 XL Pinwriters (P 960/965)"': '"P9XL Pinwriters (P 960/965)"'}
CARTRIDGE_RENAMES = {'"Pluggable No. %s"' % n: '"Pluggable Cartridge No. %s"' % n
                     for n in ("1318010", "1318030", "1318040", "1318050", "1318060")}
NAME_83 = re.compile(r"^[A-Z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}@^`-]{1,3})?$")


class Reader:
    """A keyword-record file read section by section."""

    def __init__(self, data):
        self.lines = []
        for raw in data.split(b"\n"):
            self.lines.append(raw + b"\n")
        if data.endswith(b"\n"):
            self.lines.pop()
        else:
            self.lines[-1] = self.lines[-1][:-1]
        pieces = []
        for line in self.lines:
            while len(line) > 254:
                pieces.append(line[:254])
                line = line[254:]
            pieces.append(line)
        self.lines = [p.decode("latin-1") for p in pieces]
        self.pos = 0

    def rewind(self):
        self.pos = 0

    def section(self, skeys, vkeys):
        """Returns (result, strings, values) as read_keyword_section does."""
        strings = [None] * len(skeys)
        values = [0] * len(vkeys)
        read = False
        ending = 0
        while self.pos < len(self.lines):
            line = self.lines[self.pos]
            self.pos += 1
            if line[:3].upper() == "END" and len(line) >= 3:
                ending = 0
                break
            rest = line.lstrip(" \t")
            if rest in ("", "\n", "\r\n") or rest.strip("\r\n") == "":
                continue
            if rest.startswith("..") or rest.startswith(";"):
                continue
            if rest[0] in "-#":
                ending = 1 if rest[0] == "-" else 2
                break
            kind = rest[0]
            dash = rest.find("-", 1)
            if dash < 0:
                continue
            body = rest[dash + 1:].lstrip(" \t")
            m = re.match(r"[^ :]*", body)
            word = m.group(0)
            if len(word) == len(body):
                continue
            word = "".join(chr(ord(c) - 0x20) if 0x60 <= ord(c) <= 0x7F else c for c in word)
            table = skeys if kind in "Ss" else vkeys
            if word not in table:
                continue
            slot = table.index(word)
            read = True
            after = body[len(word):]
            colon = after.find(":")
            if colon < 0:
                continue
            tail = after[colon + 1:]
            second = tail.find(":")
            value = tail[second + 1:] if second >= 0 else tail[1:]
            value = value.lstrip(" \t")
            if value == "" or value.startswith("{"):
                continue
            if kind in "Ss":
                strings[slot] = value.rstrip(" \r\n")
            elif kind in "Vv":
                values[slot] = parse_number(value)
            elif value[0] in "1YyTt":
                values[slot] = 1
            elif value[0] in "0NnFf":
                values[slot] = 0
        else:
            ending = 0
        if not read:
            return -124, strings, values
        return ending, strings, values


def parse_number(text):
    base = 10
    if text.startswith("0x"):
        text, base = text[2:], 16
    n = 0
    for c in text:
        d = "0123456789ABCDEF".find(c.upper()) if c.isascii() else -1
        if d < 0:
            break
        n = (n * base + d) & 0xFFFF
    return n


def signed(v):
    return v - 65536 if v >= 32768 else v


def extract_quoted(text):
    if text is None or '"' not in text:
        return text
    start = text.index('"') + 1
    end = text.find('"', start)
    return text[start:] if end < 0 else text[start:end]


def read_font_sections(reader):
    fonts = []
    while True:
        r, s, v = reader.section(FONT_S, FONT_V)
        if r < 0:
            return r, fonts
        fonts.append({"s": s, "v": [signed(x) for x in v], "ordinal": len(fonts) + 1})
        if r == 0:
            return 0, fonts


def read_driver(data):
    rd = Reader(data)
    r, s, v = rd.section(DRIVER_S, DRIVER_V)
    if r == 0:
        return -17, None
    if r == -124:
        return -18, None
    if s[2] is None:
        return -3, None
    symsets = []
    while True:
        r, ss, sv = rd.section(SYMSET_S, SYMSET_V)
        if r == -124:
            return -11, None
        symsets.append(sv)
        if r != 1:
            break
    r, fonts = read_font_sections(rd)
    if r < 0:
        return r, None
    groups = {}
    for f in fonts:
        groups.setdefault(f["s"][0] or "", []).append(f)
    grouped = [f for g in groups.values() for f in g]
    ordinals = [f["ordinal"] for f in fonts]
    for sv in symsets:
        if not 1 <= sv[0] <= len(fonts):
            return -200, None      # a TSI that designates no font
    return 0, {"s": s, "v": v, "fonts": grouped, "ordinals": ordinals}


def choose_font(font, cands, matched, tf_rule):
    fs = font["s"][1]
    if fs is not None:
        for n, c in enumerate(cands):
            if not matched[n] and c["v"][0] == font["v"][0] and c["s"][1] == fs:
                return n, "fs"
    best, best_score = None, None
    for n, c in enumerate(cands):
        if matched[n] or c["v"][0] != font["v"][0] or c["v"][8] != font["v"][8]:
            continue
        tf = font["s"][0]
        if tf is not None and tf_rule == "same" and c["s"][0] != tf:
            continue
        if tf is not None and tf_rule == "other" and c["s"][0] == tf:
            continue
        fv, cv = font["v"], c["v"]
        score = (80 * abs(fv[3] - cv[3]) + abs(fv[2] - cv[2]) + (10 if fv[4] != cv[4] else 0)
                 + abs(fv[5] - cv[5]))
        if font["s"][8] is not None and c["s"][8] != font["s"][8]:
            score += 80
        if best_score is None or score <= best_score:
            best, best_score = n, score
    return (best, "score") if best is not None else (None, "none")


class Checker:
    def __init__(self, root):
        self.root = root
        self.qdir = os.path.join(root, "C", "QUILLDIR")
        self.problems = []
        self.files = {}
        self.font_files = {}

    def problem(self, text):
        if len(self.problems) < 50:
            print("problem: " + text)
        self.problems.append(text)

    def load_files(self):
        for name in sorted(os.listdir(self.qdir)):
            if not NAME_83.match(name):
                self.problem("%s is no 8.3 name in capitals" % name)
            with open(os.path.join(self.qdir, name), "rb") as f:
                data = f.read()
            if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
                self.problem("%s has lines not ended by CR LF" % name)
            self.files[name] = data
        cat = os.path.join(self.root, "A", "PRTUPG.001")
        with open(cat, "rb") as f:
            lines = f.read().split(b"\r\n")
        if lines[:4] != [b"#", lines[1], lines[2], b"END"] or lines[4:] != [b""]:
            self.problem("the catalogue is not one group without files")

    def font_file(self, base):
        if base not in self.font_files:
            data = self.files.get(base + ".FFF")
            if data is None:
                self.font_files[base] = (-107, None)
            else:
                self.font_files[base] = read_font_sections(Reader(data))
        return self.font_files[base]

    def lookup_models(self):
        """The first model section of each (MFG, MOD) pair, in file order."""
        rd = Reader(self.files["PRINTER.MFG"])
        models = {}
        end = 2
        while end == 2:
            end, s, _ = rd.section(MAKER_S, [])
            mfg = s[0]
            while end == 1:
                end, ms, _ = rd.section(MODEL_S, MODEL_V)
                if mfg is not None and ms[0] is not None:
                    models.setdefault((mfg, ms[0]), ms)
        return models

    @staticmethod
    def list_lookup(data, name):
        rd = Reader(data)
        while True:
            r, s, _ = rd.section(LIST_S, [])
            if s[0] is not None and s[0] == name:
                return extract_quoted(s[1])
            if r != 1:
                return None

    def run(self):
        self.load_files()
        models = self.lookup_models()
        totals = {"drivers": 0, "second pass": 0, "failed": 0, "default": 0,
                  "CLST": 0, "SLST": 0, "renamed SRCN": 0}
        matches = {rule: {"fs": 0, "score": 0, "none": 0} for rule in ("any", "same", "other")}
        list_index = {}
        drivers = sorted(n for n in self.files if n.endswith(".DRV"))
        for name in drivers:
            totals["drivers"] += 1
            code, d = read_driver(self.files[name])
            if code:
                self.problem("%s: read fails with %d" % (name, code))
                totals["failed"] += 1
                continue
            if sorted(d["ordinals"]) != list(range(1, len(d["ordinals"]) + 1)):
                self.problem("%s: font ordinals out of order" % name)
            mfg = MANUFACTURER_RENAMES.get(d["s"][0], d["s"][0])
            mod = MANUFACTURER_RENAMES.get(d["s"][1], d["s"][1])
            model = models.get((mfg, mod))
            if model is None:
                self.problem("%s: printer %s %s not in PRINTER.MFG" % (name, mfg, mod))
                totals["failed"] += 1
                continue
            s = list(d["s"])
            for src, dst in ((1, 2), (2, 4), (3, 5), (4, 6), (5, 3)):
                if model[src] is not None:
                    s[dst] = model[src]
            lists = {}
            for slot, kind in ((4, "CLST"), (5, "SLST")):
                if s[slot] is not None:
                    key = extract_quoted(s[slot]) + ".LST"
                    if key not in self.files:
                        self.problem("%s: list %s missing" % (name, key))
                    lists[kind] = key
            default = extract_quoted(s[6])
            if self.font_file(default)[0] != 0:
                self.problem("%s: default font file %s does not load" % (name, default))
                totals["failed"] += 1
                continue
            needs_retry = {rule: False for rule in matches}
            state = {rule: [False] * len(self.font_file(default)[1]) for rule in matches}
            failed = False
            for font in d["fonts"]:
                target = default
                srcn, srcf = font["s"][7], font["s"][3]
                if srcn is not None and lists:
                    kind = "CLST" if srcf is None else "SLST"
                    if kind not in lists:
                        self.problem("%s: a font needs the %s list, which is not open" % (name, kind))
                        failed = True
                        break
                    if srcn[1:3] == "Pl" and srcn in CARTRIDGE_RENAMES:
                        srcn = CARTRIDGE_RENAMES[srcn]
                        totals["renamed SRCN"] += 1
                    key = (lists[kind], srcn)
                    if key not in list_index:
                        list_index[key] = self.list_lookup(self.files[lists[kind]], srcn)
                    target = list_index[key]
                    if target is None:
                        self.problem("%s: source %s not in %s" % (name, srcn, lists[kind]))
                        failed = True
                        break
                    totals[kind] += 1
                else:
                    totals["default"] += 1
                code, cands = self.font_file(target)
                if code:
                    self.problem("%s: font file %s does not load (%d)" % (name, target, code))
                    failed = True
                    break
                for rule in matches:
                    flags = state[rule] if target == default else [False] * len(cands)
                    n, how = choose_font(font, cands, flags, rule)
                    matches[rule][how] += 1
                    if n is None:
                        needs_retry[rule] = True
                    else:
                        flags[n] = True
            if failed:
                totals["failed"] += 1
                continue
            if len(set(needs_retry.values())) != 1:
                self.problem("%s: the second pass depends on the TF rule" % name)
            totals["second pass"] += needs_retry["any"]
        print("drivers %(drivers)d, failing %(failed)d, needing a second pass %(second pass)d"
              % totals)
        print("fonts: %(default)d default, %(CLST)d through CLST, %(SLST)d through SLST, "
              "%(renamed SRCN)d cartridge names canonicalised" % totals)
        for rule, m in matches.items():
            print("TF rule %-5s: %d by FS, %d by score, %d without candidate"
                  % (rule, m["fs"], m["score"], m["none"]))
        if "STANDARD.DRV" not in self.files:
            self.problem("no STANDARD.DRV")
        return 1 if self.problems else 0


def main(argv):
    if len(argv) != 1:
        print("usage: check_world.py WORLD", file=sys.stderr)
        return 2
    return Checker(argv[0]).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
