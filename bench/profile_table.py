#!/usr/bin/env python3
"""Turns a profiler's report (standard input) into a short table.

  profile_table.py self N       perf report --no-children --sort sym,srcline
  profile_table.py total N      perf report --children --sort sym
  profile_table.py callgrind-self N   callgrind_annotate --auto=no --inclusive=no
  profile_table.py callgrind-total N  callgrind_annotate --auto=no --inclusive=yes

Prints the N functions of the highest share: with `self`, each function's
own share with its busiest source line; with `total`, the share with what
it calls, leaving out the C library's and the C++ library's functions and
the start-up frames above main; with the callgrind kinds, the same shares
with the program's source file each function was counted in.
"""

import re
import sys

START_UP = {"_start", "main", "__libc_start_main_impl", "__libc_start_call_main",
            "(below main)"}


def short(name):
    """A function name without its namespace, templates and parameters."""
    name = re.sub(r"\s*\(inlined\)$", "", name)
    name = re.sub(r"\[abi:\w+\]", "", name)
    depth, kept = 0, []
    for c in name:
        if c in "<(":
            if depth == 0:
                kept.append(c + ("..." if c == "<" else ""))
            depth += 1
        elif c in ">)":
            depth -= 1
            if depth == 0:
                kept.append(c)
        elif depth == 0:
            kept.append(c)
    name = "".join(kept).replace("(...)", "").replace("()", "")
    name = name.replace("prtupg::", "").replace("(anonymous namespace)::", "")
    return name


def is_library(name):
    return name.startswith(("std::", "__", "operator new", "operator delete")) or \
        name in START_UP or name in ("malloc", "free", "cfree")


def perf_self(lines, count):
    shares, lines_of = {}, {}
    for line in lines:
        m = re.match(r"\s*([\d.]+)%\s+\[[.k]\]\s+(.*?)\s{2,}(\S+)\s*$", line)
        if not m:
            continue
        share, name, where = float(m.group(1)), short(m.group(2)), m.group(3)
        shares[name] = shares.get(name, 0.0) + share
        best = lines_of.get(name)
        if best is None or share > best[0]:
            lines_of[name] = (share, where)
    rows = sorted(shares.items(), key=lambda item: -item[1])[:count]
    print("  %6s  %-44s %s" % ("own", "function", "busiest line (its share)"))
    for name, share in rows:
        line_share, where = lines_of[name]
        print("  %5.1f%%  %-44s %s (%.1f%%)" % (share, name[:44], where, line_share))


def perf_total(lines, count):
    rows = []
    for line in lines:
        m = re.match(r"\s*([\d.]+)%\s+([\d.]+)%\s+\[[.k]\]\s+(.*?)\s*$", line)
        if not m or is_library(m.group(3)):
            continue
        inlined = m.group(3).endswith("(inlined)")
        rows.append((float(m.group(1)), float(m.group(2)), short(m.group(3)), inlined))
    print("  %6s %6s  %s" % ("total", "own", "function"))
    for total, own, name, inlined in rows[:count]:
        print("  %5.1f%% %5.1f%%  %s%s" % (total, own, name, " (inlined)" if inlined else ""))


def callgrind(lines, count, inclusive):
    total, shares, files = None, {}, {}
    for line in lines:
        m = re.match(r"\s*([\d,]+)(?:\s+\(\s*[\d.]+%\))?\s+(.*?)\s*$", line)
        if not m:
            continue
        number, rest = int(m.group(1).replace(",", "")), m.group(2)
        if rest == "PROGRAM TOTALS":
            total = number
            continue
        rest = re.sub(r"\s+\[[^\]]*\]$", "", rest)
        where, _, function = rest.partition(":")
        name = short(function.split("@@")[0])
        if not name or name.startswith("0x") or (inclusive and is_library(name)):
            continue
        # A function counted in several files (its inlined parts): its own
        # share is their sum, its share with what it calls the largest.
        if inclusive:
            shares[name] = max(shares.get(name, 0), number)
        else:
            shares[name] = shares.get(name, 0) + number
        source = re.search(r"(?:^|/)(src/.*)", where)
        if source and name not in files:
            files[name] = source.group(1)
    if not total:
        print("  (no program totals in the report)")
        return
    rows = sorted(shares.items(), key=lambda item: -item[1])[:count]
    print("  %6s  %-44s %s" % ("total" if inclusive else "own", "function", "source file"))
    for name, number in rows:
        print("  %5.1f%%  %-44s %s" % (100.0 * number / total, name[:44], files.get(name, "")))


def main():
    kind, count = sys.argv[1], int(sys.argv[2])
    lines = sys.stdin.read().splitlines()
    kinds = {"self": perf_self, "total": perf_total,
             "callgrind-self": lambda ls, n: callgrind(ls, n, False),
             "callgrind-total": lambda ls, n: callgrind(ls, n, True)}
    kinds[kind](lines, count)


if __name__ == "__main__":
    main()
