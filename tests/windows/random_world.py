"""A random world for comparing two builds of the program: a generated world
(driver_world.py) of a random size and kind whose catalogue lists support
files with random dates, some installed with the same local time, some an
hour, a second or days off, some missing, some in lower case, and sometimes
the diskette out of its drive. Dates fall in every season of the years
from SINCE (default 1985) to 2030, so that a build reading the time zone
wrongly, or with the daylight rules of the wrong year, meets files it
takes for stale or current wrongly. Local times are those of the zone of
TZ (or the host's). Prints the keys to type at the run's questions.

    random_world.py WORLD SEED [SINCE]
"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
import driver_world  # noqa: E402

# How an installed support file's time stands to its catalogue stamp, in
# seconds, and how often each is drawn.
OFFSETS = [0] * 6 + [3600, -3600, 2, -2, 86400, -86400 * 40, 7200]


def local_time(rng, since):
    """A random local time, on an even second (DOS stamps keep no odd one),
    often near the changes of daylight time in spring and autumn."""
    year = rng.randint(since, 2030)
    month = rng.choice([3, 3, 4, 4, 10, 10, 11, 11, 1, 7])
    day = rng.randint(1, 28)
    hour = rng.choice([0, 1, 2, 3, 12, 22, 23])
    return (year, month, day, hour, rng.randrange(60), rng.randrange(0, 60, 2))


def dos_words(when):
    year, month, day, hour, minute, second = when
    return ((year - 1980) << 9 | month << 5 | day, hour << 11 | minute << 5 | second // 2)


def epoch_seconds(when):
    return time.mktime(when + (0, 0, -1))


def main():
    world, seed = sys.argv[1], int(sys.argv[2])
    since = int(sys.argv[3]) if len(sys.argv) > 3 else 1985
    rng = random.Random(seed)
    drivers = rng.choice([1, 2, 5, 12, 30, 60])
    driver_world.generate(world, drivers=drivers, seed=seed, relapse=rng.random() < 0.3)
    quill = os.path.join(world, "C", "QUILLDIR")
    diskette = os.path.join(world, "A")
    # The catalogue lists the soft-font files and some others of the
    # installed support files, each with a random date; the archive holds
    # their bytes.
    installed = sorted(n for n in os.listdir(quill)
                       if not n.endswith(".DRV") and not n.startswith("HPSOFT"))
    listed = ["HPSOFT.LST", "HPSOFTAC.FFF"] + rng.sample(installed, rng.randint(0, 4))
    members, entries = [], []
    for name in listed:
        path = os.path.join(quill, name)
        with open(path, "rb") as f:
            data = f.read()
        when = local_time(rng, since)
        dos_date, dos_time = dos_words(when)
        members.append((name, data, dos_date, dos_time))
        entries.append((name, (dos_date + dos_time) & 0xFFFF))
        roll = rng.random()
        if roll < 0.3:
            os.remove(path)  # missing: fetched
            continue
        seconds = epoch_seconds(when) + rng.choice(OFFSETS)
        os.utime(path, (seconds, seconds))
        if roll > 0.85:
            os.rename(path, os.path.join(quill, name.lower()))
    driver_world.write(os.path.join(diskette, "DISK1.ARC"), driver_world.arc_archive(members))
    driver_world.write(os.path.join(diskette, "PRTUPG.001"), driver_world.catalogue_text(entries))
    keys = rng.choice(["", "n", "y ", "y  "])
    if rng.random() < 0.1:
        # The diskette out of its drive: a retry, then quit.
        os.rename(os.path.join(diskette, "DISK1.ARC"), os.path.join(world, "DISK1.ARC"))
        keys = " r x" + keys
    print(keys)


if __name__ == "__main__":
    main()
