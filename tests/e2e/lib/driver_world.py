"""A generated world for whole-program tests: drive C: with C:\\QUILLDIR
holding hundreds of drivers, the manufacturers file, font-name lists and font
files, and drive A: with the catalogue and an ARC archive.

The drivers are varied on purpose: most convert in one pass, some have more
fonts than their font file has candidates (so they need the second pass),
some name a printer that PRINTER.MFG does not know (-122), and some have a
cartridge font missing from the name list (-116). With relapse=True some
drivers also fail in their second pass: they need it, and the candidates
their first pass takes name a cartridge that no name list has (-116). Every
driver's text is unique. With fetch=True the catalogue lists two support files that are not
installed, so the run unpacks DISK1.ARC; otherwise it lists nothing.

Usable as a module (generate()) or as a program:
    driver_world.py DIR [--drivers N] [--seed S] [--fetch] [--relapse]
"""

import argparse
import os
import random
import struct

# The catalogue's stamps are 1 June 1991, 12:00 (local time; tests use TZ=UTC).
STAMP_DATE = (1991 - 1980) << 9 | 6 << 5 | 1
STAMP_TIME = 12 << 11
STAMP = (STAMP_DATE + STAMP_TIME) & 0xFFFF

CRLF = "\r\n"


def records(pairs):
    """Keyword-record lines: ("S", "MFG", '"Epson"') -> 'S-MFG: :"Epson"'."""
    return "".join(f"{kind}-{key}: :{value}{CRLF}" for kind, key, value in pairs)


def quoted(text):
    return f'"{text}"'


class Font:
    def __init__(self, family, name, width, height, weight=0, slant=0, map_name=None,
                 source=None, source_file=None, extras=()):
        self.family = family
        self.name = name
        self.width = width
        self.height = height
        self.weight = weight
        self.slant = slant
        self.map_name = map_name
        self.source = source
        self.source_file = source_file
        self.extras = extras  # further string records of a font file's font

    def pairs(self, driver):
        out = [("S", "TF", quoted(self.family))] if self.family else []
        out.append(("S", "FS", quoted(self.name)))
        if self.map_name and not driver:
            out.append(("S", "MAP", quoted(self.map_name)))
        if not driver:
            out += [("S", key, quoted(value)) for key, value in self.extras]
        if self.source:
            out.append(("S", "SRCN", quoted(self.source)))
        if self.source_file:
            out.append(("S", "SRCF", quoted(self.source_file)))
        if driver:
            out.append(("V", "USED", "1"))
        out.append(("V", "WD", str(self.width)))
        out.append(("V", "HT", str(self.height)))
        if self.slant:
            out.append(("V", "ST", str(self.slant)))
        if self.weight:
            out.append(("V", "WT", str(self.weight)))
        return out


def font_file_text(title, fonts):
    sections = []
    for i, font in enumerate(fonts):
        marker = "" if i == 0 else ("#####" if i % 3 == 0 else "-----") + CRLF
        sections.append(marker + records(font.pairs(driver=False)))
    return f".. {title}{CRLF}" + "".join(sections) + "END" + CRLF


FAMILIES = ["Courier", "Roman", "Sans", "Prestige", "Gothic", "Script", "Orator", "Elite"]


def family_fonts(rng, prefix, count, map_name, growth=False):
    fonts = []
    for i in range(count):
        family = FAMILIES[i % len(FAMILIES)]
        width = rng.choice([10, 12, 15, 17, 0])
        height = rng.choice([7, 8, 10, 12, 14])
        extras = ()
        if growth:
            # Long strings that every font they replace takes over, so a
            # converted driver is several times the size of the original.
            extras = tuple((key, f"{prefix} {key} table {i + 1:03d} " + "x" * 40)
                           for key in ("SMAP", "KRN", "XLT"))
        fonts.append(Font(family, f"{family} {prefix} {i + 1}", width, height,
                          weight=rng.choice([0, 0, 3]), slant=rng.choice([0, 0, 1]),
                          map_name=map_name, extras=extras))
    return fonts


class Model:
    def __init__(self, maker, model, table, font_file, fonts, clst=None, slst=None):
        self.maker = maker
        self.model = model
        self.table = table
        self.font_file = font_file
        self.fonts = fonts
        self.clst = clst
        self.slst = slst


def build_models(rng, growth=False):
    """The printers of PRINTER.MFG with their font files."""
    models = []
    makers = [("Epson", "EPS"), ("Hewlett-Packard", "HP"), ("IBM", "IBM"), ("Okidata", "OKI"),
              ("Citizen", "CIT"), ("Star", "STAR")]
    for maker, short in makers:
        for m in range(3):
            font_file = f"{short}F{m}"
            count = ([16, 24, 40] if growth else [4, 12, 40])[m]
            fonts = family_fonts(rng, f"{short}{m}", count, f"{short}MAP{m}", growth)
            model = Model(maker, f"{short}-{100 + m}", f"{short}TB{m}", font_file, fonts)
            if short == "HP" and m == 1:
                model.clst = "HPCART"
                model.slst = "HPSOFT"
            models.append(model)
    return models


def mfg_text(models):
    out = [".. Printer manufacturers file" + CRLF]
    makers = []
    for model in models:
        if model.maker not in makers:
            makers.append(model.maker)
    for i, maker in enumerate(makers):
        if i > 0:
            out.append("#####" + CRLF)
        out.append(records([("S", "MFG", quoted(maker))]))
        for model in (m for m in models if m.maker == maker):
            out.append("-----" + CRLF)
            pairs = [("S", "MOD", quoted(model.model)), ("S", "TBL", quoted(model.table))]
            if model.clst:
                pairs.append(("S", "CLST", quoted(model.clst)))
            if model.slst:
                pairs.append(("S", "SLST", quoted(model.slst)))
            pairs.append(("S", "FF", quoted(model.font_file)))
            out.append(records(pairs))
    out.append("END" + CRLF)
    return "".join(out)


CARTRIDGE = "HP Cartridge A"
SOFT = "HP soft fonts AC"


def name_lists():
    cart = (".. Cartridge fonts" + CRLF + records([("S", "NAM", quoted(CARTRIDGE)),
                                                  ("S", "FF", quoted("HPCARTB"))]) + "END" + CRLF)
    soft = (".. Soft fonts" + CRLF + records([("S", "NAM", quoted(SOFT)),
                                             ("S", "FF", quoted("HPSOFTAC"))]) + "END" + CRLF)
    return {"HPCART.LST": cart, "HPSOFT.LST": soft}


RETIRED = "HP Cartridge retired"


def relapse_model(rng):
    """A printer with name lists whose font file's fonts all come from a
    cartridge that no list has: a font that takes one of them in the first
    pass fails the second (-116)."""
    fonts = family_fonts(rng, "HP9", 4, "HPMAP9")
    for font in fonts:
        font.source = RETIRED
    return Model("Hewlett-Packard", "HP-900", "HPTB9", "HPF9", fonts, "HPCART", "HPSOFT")


def driver_text(rng, serial, model, kind, least_fonts=1):
    """One driver of the model. kind: "one" (one pass), "two" (more fonts than
    candidates), "unknown" (no such model), "missing" (cartridge not listed),
    "relapse" (more fonts than candidates, of the relapse model)."""
    lines = [f".. Printer driver {serial}" + CRLF]
    maker = model.maker
    model_name = model.model if kind != "unknown" else f"{model.model} Mark {serial}"
    main = [("S", "MFG", quoted(maker)), ("S", "MOD", quoted(model_name)),
            ("S", "TBL", quoted(f"OLD{serial % 1000}")), ("V", "PORT", str(1 + serial % 3))]
    lines.append(records(main))
    lines.append("######" + CRLF)
    lines.append(records([("S", "TSN", quoted("ASCII")), ("V", "TSI", "1")]))
    if serial % 4 == 0:
        lines.append("------" + CRLF)
        lines.append(records([("S", "TSN", quoted("Line draw")), ("V", "TSI", "2"),
                              ("V", "TSA", "1")]))
    candidates = model.fonts
    if kind in ("two", "relapse"):
        count = len(candidates) + rng.randint(1, 4)
    else:
        count = rng.randint(min(least_fonts, len(candidates)), len(candidates))
    fonts = []
    for i in range(count):
        base = candidates[i % len(candidates)]
        if rng.random() < 0.5:
            name = base.name  # an exact name match
        else:
            name = f"{base.family} old {serial}-{i}"
        fonts.append(Font(base.family, name, base.width + rng.randint(-1, 1), base.height,
                          weight=base.weight, slant=base.slant))
    if kind == "two":
        # Fonts without a typeface: any candidate may replace them, and the
        # replacement's typeface regroups them for the second pass, where
        # they compete with the fonts they took candidates from.
        for i in range(rng.randint(1, 3)):
            base = rng.choice(candidates)
            fonts.append(Font(None, f"Untyped {serial}-{i}", base.width, base.height))
    if model.clst and kind not in ("two", "relapse"):
        fonts.append(Font("Tms Rmn", f"Tms Rmn {serial}", 0, 10, source=CARTRIDGE))
        fonts.append(Font("Line Printer", f"Line Printer {serial}", 16, 8, source=SOFT,
                          source_file="AC"))
        if kind == "missing":
            fonts.append(Font("Helv", f"Helv {serial}", 0, 14, source=f"Unlisted {serial}"))
    # Grouped by family, as drivers are written.
    fonts.sort(key=lambda f: f.family or "")
    position = 0
    previous = None
    for font in fonts:
        position += 1
        first = position == 1 or font.family != previous
        previous = font.family
        lines.append((f"#{position}####" if first else f"-{position}----") + CRLF)
        lines.append(records(font.pairs(driver=True)))
    lines.append(CRLF + "END" + CRLF)
    return "".join(lines)


def driver_names(count):
    names = ["STANDARD"]
    i = 0
    while len(names) < count:
        names.append(f"DRV{i:05d}")
        i += 1
    return names


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def arc_archive(members):
    """An ARC archive of stored members (method 2): (name, data) dated by the
    stamps, or (name, data, dos_date, dos_time)."""
    out = bytearray()
    for name, data, *dated in members:
        dos_date, dos_time = dated or (STAMP_DATE, STAMP_TIME)
        raw = name.encode("ascii")
        header = struct.pack("<BB13sIHHHI", 0x1A, 2, raw + b"\0" * (13 - len(raw)), len(data),
                             dos_date, dos_time, crc16(data), len(data))
        out += header + data
    out += b"\x1a\x00"
    return bytes(out)


def catalogue_text(listed):
    """The catalogue of DISK1.ARC listing the names with the stamps, or
    (name, stamp) pairs."""
    entries = [entry if isinstance(entry, tuple) else (entry, STAMP) for entry in listed]
    lines = ["#", "DISK1.ARC", "1"] + [f"{name} {stamp:04X}" for name, stamp in entries] + ["END"]
    return CRLF.join(lines) + CRLF


def write(path, text, stamp=False):
    data = text.encode("latin-1") if isinstance(text, str) else text
    with open(path, "wb") as f:
        f.write(data)
    if stamp:
        # 1991-06-01 12:00 UTC
        os.utime(path, (675777600, 675777600))


def generate(root, drivers=300, seed=1, fetch=False, growth=False, relapse=False):
    """Writes the world under root (root/C/QUILLDIR and root/A). Returns the
    driver file names and a dict of name -> kind.

    growth: every driver has at least 14 fonts and the font files' fonts
    carry long strings, so that each converted driver needs more disk space
    than the original (more than one 4 KiB page where the original needs
    one): a full disk then stops the run at a different driver for every
    page of free space."""
    rng = random.Random(seed)
    quill = os.path.join(root, "C", "QUILLDIR")
    diskette = os.path.join(root, "A")
    os.makedirs(quill, exist_ok=True)
    os.makedirs(diskette, exist_ok=True)

    models = build_models(rng, growth)
    relapsing = relapse_model(random.Random(seed + 1)) if relapse else None
    printers = models + [relapsing] if relapsing else models
    write(os.path.join(quill, "PRINTER.MFG"), mfg_text(printers))
    for model in printers:
        write(os.path.join(quill, model.font_file + ".FFF"),
              font_file_text(f"Fonts of {model.model}", model.fonts))
    cartridge_fonts = [Font("Tms Rmn", "Tms Rmn 10 pt", 0, 10, map_name="HPMAPR8"),
                       Font("Tms Rmn", "Tms Rmn 12 pt", 0, 12, map_name="HPMAPR8")]
    soft_fonts = [Font("Line Printer", "Line Printer 8.5 pt", 16, 8, map_name="HPMAP8"),
                  Font("Line Printer", "Line Printer Bold", 16, 8, weight=3, map_name="HPMAP8")]
    write(os.path.join(quill, "HPCARTB.FFF"), font_file_text("Cartridge fonts", cartridge_fonts))
    lists = name_lists()
    write(os.path.join(quill, "HPCART.LST"), lists["HPCART.LST"])
    soft_files = {"HPSOFT.LST": lists["HPSOFT.LST"],
                  "HPSOFTAC.FFF": font_file_text("Soft fonts AC", soft_fonts)}
    if fetch:
        members = [(name, text.encode("latin-1")) for name, text in soft_files.items()]
        write(os.path.join(diskette, "DISK1.ARC"), arc_archive(members))
        write(os.path.join(diskette, "PRTUPG.001"), catalogue_text(sorted(soft_files)))
    else:
        for name, text in soft_files.items():
            write(os.path.join(quill, name), text)
        write(os.path.join(diskette, "DISK1.ARC"), arc_archive([]))
        write(os.path.join(diskette, "PRTUPG.001"), catalogue_text([]))

    kinds = {}
    names = []
    hp_lists = [m for m in models if m.clst]
    for serial, base in enumerate(driver_names(drivers)):
        roll = rng.random()
        if relapsing and base != "STANDARD" and serial % 5 == 1:
            kind, model = "relapse", relapsing
        elif base == "STANDARD" or roll < 0.70:
            kind, model = "one", rng.choice(models)
        elif roll < 0.85:
            kind, model = "two", rng.choice(models)
        elif roll < 0.93:
            kind, model = "unknown", rng.choice(models)
        else:
            kind, model = "missing", rng.choice(hp_lists)
        name = base + ".DRV"
        write(os.path.join(quill, name),
              driver_text(rng, serial, model, kind, least_fonts=14 if growth else 1))
        kinds[name] = kind
        names.append(name)
    return names, kinds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--drivers", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--fetch", action="store_true")
    parser.add_argument("--growth", action="store_true")
    parser.add_argument("--relapse", action="store_true")
    args = parser.parse_args()
    names, kinds = generate(args.root, args.drivers, args.seed, args.fetch, args.growth,
                            args.relapse)
    counts = {}
    for kind in kinds.values():
        counts[kind] = counts.get(kind, 0) + 1
    print(f"{len(names)} drivers: " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))


if __name__ == "__main__":
    main()
