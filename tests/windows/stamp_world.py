"""Dates the support files of a world of the sample drives: each NAME=TIME
(local time, "1998-03-20 12:00:00", in the zone of TZ) becomes the file's
stamp in the catalogue, the date of its member in a new DISK1.ARC (stored,
the bytes from the diskette folder) and, when C:\\QUILLDIR holds the file,
its modification time.

    stamp_world.py WORLD DISKETTE_FOLDER NAME=TIME...
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
import driver_world  # noqa: E402


def main():
    world, diskette, *dated = sys.argv[1:]
    members, listed = [], []
    for entry in dated:
        name, text = entry.split("=", 1)
        local = time.strptime(text, "%Y-%m-%d %H:%M:%S")
        dos_date = (local.tm_year - 1980) << 9 | local.tm_mon << 5 | local.tm_mday
        dos_time = local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec // 2
        with open(os.path.join(diskette, name), "rb") as f:
            members.append((name, f.read(), dos_date, dos_time))
        listed.append((name, (dos_date + dos_time) & 0xFFFF))
        installed = os.path.join(world, "C", "QUILLDIR", name)
        if os.path.exists(installed):
            seconds = time.mktime(local)
            os.utime(installed, (seconds, seconds))
    driver_world.write(os.path.join(world, "A", "DISK1.ARC"), driver_world.arc_archive(members))
    driver_world.write(os.path.join(world, "A", "PRTUPG.001"), driver_world.catalogue_text(listed))


if __name__ == "__main__":
    main()
