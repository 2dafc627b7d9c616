# The distribution diskettes as disk images, made by dosfstools (mkfs.fat)
# and mtools (mcopy), and the drives of a DOSBox configuration: the listing
# the program reads against mdir's, the sample diskette as an image against
# its folder, a world whose archives lie on two images that a DOSBox
# configuration mounts against the same world with one folder, and damaged
# images. No image's bytes ever change.
source "$(dirname "$0")/lib/common.sh"

for tool in mkfs.fat mcopy mdir; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (dosfstools, mtools)"
    exit 77
  fi
done
export MTOOLS_SKIP_CHECK=1

# The files of a world's C: and their contents, and the log without its
# memory figures.
world_state() {  # world_state DIR
  (cd "$1/C" && find . -type f ! -name DRVERR.LST -printf '%P %s\n' | LC_ALL=C sort &&
    find . -type f ! -name DRVERR.LST -exec sha1sum {} + | LC_ALL=C sort -k2)
  grep -av "memory" "$1/C/QUILLDIR/DRVERR.LST" | tr -d '\r'
}
image_sums() { sha1sum "$@"; }

# ---- The listing: what the program reads of an image is what mdir lists,
# for each size mkfs.fat makes: the names of the normal files in capitals.
for size in 1440 720 360; do
  image="$WORK/list-$size.img"
  mkfs.fat -C "$image" "$size" >/dev/null
  mcopy -i "$image" "$SOURCE_DIR"/examples/A/* "$SOURCE_DIR"/examples/diskette/*.LST ::
  printf 'x' >"$WORK/lower.txt"
  mcopy -i "$image" "$WORK/lower.txt" ::lower.txt
  mcopy -i "$image" "$WORK/lower.txt" "::A long name.txt"
  mmd -i "$image" ::SUB
  mcopy -i "$image" "$SOURCE_DIR"/examples/diskette/PRINTER.MFG ::SUB/
  for dir in "" "SUB\\"; do
    expected=$(mdir -i "$image" -b "::/${dir//\\//}" | sed -n 's|^::/.*/||; s|^::/||; /\/$/d; p' |
      tr 'a-z' 'A-Z' | grep -E '^[^ ]{1,8}(\.[^ .]{1,3})?$' | LC_ALL=C sort)
    # The short name mtools gave the long one.
    short=$(mdir -i "$image" "::/${dir//\\//}" | awk '$NF == "name.txt" { print $1 "." $2 }')
    [ -n "$short" ] && expected=$(printf '%s\n%s\n' "$expected" "$short" | LC_ALL=C sort)
    actual=$(DOSDRIVE_A="$image" "$BIN_DIR/platform_demo" --list "A:\\$dir*.*")
    check_eq "$size KB image, directory \\$dir: the listing is mdir's" "$expected" "$actual"
  done
done

# ---- The sample diskette as an image: the same files, log, transcript and
# exit status as the folder.
make_sample_world "$WORK/folder"
run_prtupg_in "$WORK/folder" C: A:
folder_status=$STATUS folder_output=$OUTPUT
for size in 1440 720; do
  make_sample_world "$WORK/image"
  image="$WORK/sample-$size.img"
  mkfs.fat -C "$image" "$size" >/dev/null
  mcopy -m -i "$image" "$WORK/image/A"/* ::
  rm -r "$WORK/image/A"
  before=$(image_sums "$image")
  DOSDRIVE_A=$image run_prtupg_in "$WORK/image" C: A:
  check_eq "sample on a $size KB image: exit status" "$folder_status" "$STATUS"
  check_eq "sample on a $size KB image: transcript" "$folder_output" "$OUTPUT"
  check_eq "sample on a $size KB image: files and log" "$(world_state "$WORK/folder")" \
    "$(world_state "$WORK/image")"
  check_eq "sample on a $size KB image: the image unchanged" "$before" "$(image_sums "$image")"
done

# ---- Two diskettes as two images mounted by a DOSBox configuration, the
# catalogue on the first, the archive on the second, HPSOFT.LST missing so
# that it is fetched: what one folder with both gives, with no prompt.
make_two_disk_world() {  # make_two_disk_world DIR
  make_sample_world "$1"
  rm "$1/C/QUILLDIR/EPSFONT.FFF"
}
make_two_disk_world "$WORK/one-folder"
run_prtupg_in "$WORK/one-folder" C: A:
one_status=$STATUS one_output=$OUTPUT
check "one folder: the archive is unpacked" grep -qF "unpacking files..." <<<"$one_output"

world="$WORK/dosbox"
make_two_disk_world "$world"
mkdir -p "$world/disks" "$world/elsewhere"
mkfs.fat -C "$world/disks/DISK1.IMG" 720 >/dev/null
mkfs.fat -C "$world/disks/DISK 2.IMG" 1440 >/dev/null
mcopy -m -i "$world/disks/DISK1.IMG" "$world/A/PRTUPG.001" ::
mcopy -m -i "$world/disks/DISK 2.IMG" "$world/A/DISK1.ARC" ::
rm -r "$world/A"
mv "$world/C" "$world/elsewhere/dos-c"
cat >"$world/dosbox.conf" <<EOF
[sdl]
fullscreen=false
[autoexec]
# The drives of the word processor
@echo off
mount c "$world/elsewhere/dos-c" -freesize 100
imgmount a disks/DISK1.IMG "disks/DISK 2.IMG" -t floppy
c:
quill
EOF
before=$(image_sums "$world"/disks/*)
# Empty folders ./C and ./A where the run starts, and DOSDRIVE_A naming
# another: the configuration comes first. Its relative paths are taken
# from the working directory, as DOSBox takes them.
mkdir "$world/C" "$world/A"
run_in_box() {  # run_in_box ARGS...: sets STATUS and OUTPUT
  OUTPUT=$(cd "$world" && DOSDRIVE_A=/nonexistent PATH="$BIN_DIR:/usr/bin:/bin" \
    timeout 60 "$PRTUPG" "$@" </dev/null 2>"$WORK/stderr")
  STATUS=$?
}
run_in_box --dosbox dosbox.conf C: A:
check_eq "two images by DOSBox: exit status" "$one_status" "$STATUS"
check_eq "two images by DOSBox: transcript" "$one_output" "$OUTPUT"
check "two images by DOSBox: no prompt" bash -c '! grep -qF "Insert Diskette" <<<"$1"' _ "$OUTPUT"
check "two images by DOSBox: the line it passes over named" \
  grep -qF "prtupg: dosbox.conf:9: quill (not a drive mapping), passed over" "$WORK/stderr"
check_eq "two images by DOSBox: the images unchanged" "$before" "$(image_sums "$world"/disks/*)"
check "two images by DOSBox: nothing written beside them" \
  bash -c '[ "$(ls "$1/disks")" = "$(printf "DISK 2.IMG\nDISK1.IMG")" ]' _ "$world"
check_eq "two images by DOSBox: nothing written to ./C" "" "$(ls "$world/C")"
rmdir "$world/C"
mv "$world/elsewhere/dos-c" "$world/C"
check_eq "two images by DOSBox: files and log" "$(world_state "$WORK/one-folder")" \
  "$(world_state "$world")"

# Every command reads the configuration's drives: the preview and the check
# see the images, --explain and --restore the mounted C:.
mv "$world/C" "$world/elsewhere/dos-c"
mkdir "$world/C"
run_in_box --explain --dosbox dosbox.conf C:
check "explain by DOSBox: the log of the mounted C:" grep -qF "DIABLO.DRV" <<<"$OUTPUT"
run_in_box --dosbox dosbox.conf --restore --yes C:
check "restore by DOSBox: the drivers of the mounted C: put back" \
  test -f "$world/elsewhere/dos-c/QUILLDIR/DIABLO.DRV"
rm -r "$world/elsewhere/dos-c"
make_two_disk_world "$WORK/fresh"
mv "$WORK/fresh/C" "$world/elsewhere/dos-c"
run_in_box --dosbox dosbox.conf --preview C: A:
check_eq "preview by DOSBox: exit status" "$one_status" "$STATUS"
check "preview by DOSBox: the fetch from the second image" grep -qF "DISK1.ARC" <<<"$OUTPUT"
run_in_box --check --dosbox dosbox.conf C: A:
check "check by DOSBox: reads the catalogue on the image" grep -qF "DISK1.ARC" <<<"$OUTPUT"
check_eq "every command by DOSBox: the images unchanged" "$before" "$(image_sums "$world"/disks/*)"

# ---- Drive C: stays a folder, and no driver drive is an image.
make_sample_world "$WORK/c-image"
mkfs.fat -C "$WORK/c.img" 1440 >/dev/null
before=$(image_sums "$WORK/c.img")
DOSDRIVE_C="$WORK/c.img" run_prtupg_in "$WORK/c-image" C: A:
check_eq "an image for C:: exit status" 2 "$STATUS"
check "an image for C:: refused" grep -qF "drive C: stays a folder: the disk image $WORK/c.img" "$WORK/stderr"
check "an image for C:: no drivers (-104)" grep -qF " (-104)" <<<"$OUTPUT"
printf '[autoexec]\nimgmount d "%s" -t floppy\n' "$WORK/c.img" >"$WORK/d.conf"
run_prtupg_in "$WORK/c-image" --dosbox "$WORK/d.conf" D: A:
check_eq "an image as the driver drive: exit status" 2 "$STATUS"
check "an image as the driver drive: said so" \
  grep -qF "drive D: is the disk image $WORK/c.img (imgmount d in $WORK/d.conf:2), which is only read" \
  "$WORK/stderr"
check_eq "an image for C: or D:: unchanged" "$before" "$(image_sums "$WORK/c.img")"
run_prtupg_in "$WORK/c-image" --dosbox "$WORK/none.conf" C: A:
check_eq "a configuration that cannot be read: exit status" 255 "$STATUS"
check "a configuration that cannot be read: said so" \
  grep -qF "prtupg: the DOSBox configuration $WORK/none.conf cannot be read" "$WORK/stderr"

# ---- Damaged images: the catalogue's image cut short, and the archive's
# chain looping. Each ends with the code of a file that cannot be read,
# names the image and what is wrong, and loses no driver.
make_two_disk_world "$WORK/damaged-base"
good="$WORK/damaged.img"
mkfs.fat -C "$good" 1440 >/dev/null
mcopy -m -i "$good" "$WORK/damaged-base/A"/* ::
# Sets the entry of a cluster in the first FAT of a FAT12 image.
set_fat12() {  # set_fat12 IMAGE CLUSTER VALUE
  python3 - "$@" <<'PY'
import sys
path, cluster, value = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "r+b") as f:
    at = 512 + cluster * 3 // 2
    f.seek(at)
    pair = int.from_bytes(f.read(2), "little")
    pair = (pair & 0xF000) | value if cluster % 2 == 0 else (pair & 0x000F) | (value << 4)
    f.seek(at)
    f.write(pair.to_bytes(2, "little"))
PY
}
# An archive on an image that the extractor cannot unpack: what the same
# archive in a folder gives, and the report names it on its image.
make_two_disk_world "$WORK/bad-folder"
printf 'no archive at all' >"$WORK/bad-folder/A/DISK1.ARC"
cp -a "$WORK/bad-folder" "$WORK/bad-archive"
run_prtupg_in "$WORK/bad-folder" C: A:
folder_status=$STATUS folder_output=$OUTPUT
world="$WORK/bad-archive"
mkfs.fat -C "$world/bad.img" 1440 >/dev/null
mcopy -i "$world/bad.img" "$world/A"/* ::
rm -r "$world/A"
DOSDRIVE_A="$world/bad.img" run_prtupg_in "$world" C: A:
check_eq "an archive the extractor cannot unpack: exit status" "$folder_status" "$STATUS"
check_eq "an archive the extractor cannot unpack: transcript" "$folder_output" "$OUTPUT"
check "an archive the extractor cannot unpack: named on its image" \
  grep -qF "unpacking A:DISK1.ARC (DISK1.ARC on the disk image $world/bad.img)" "$WORK/stderr"

drivers_of() { (cd "$1/C/QUILLDIR" && ls *.DRV *.OLD 2>/dev/null | sed 's/\.[A-Z]*$//' | sort); }
while IFS='|' read -r what damage code message; do
  world="$WORK/damaged"
  rm -rf "$world"
  cp -a "$WORK/damaged-base" "$world"
  rm -r "$world/A"
  cp "$good" "$world/broken.img"
  eval "$damage"
  before=$(image_sums "$world/broken.img")
  drivers=$(drivers_of "$world")
  STDIN_TEXT=" x" DOSDRIVE_A="$world/broken.img" run_prtupg_in "$world" C: A:
  check_eq "$what: exit status" 2 "$STATUS"
  check "$what: the code ($code)" grep -qF " ($code)" <<<"$OUTPUT"
  check "$what: what is wrong, on standard error" grep -qF "$message" "$WORK/stderr"
  check_eq "$what: no driver lost" "$drivers" "$(drivers_of "$world")"
  check_eq "$what: the image unchanged" "$before" "$(image_sums "$world/broken.img")"
done <<EOF
cut short|truncate -s 600000 "\$world/broken.img"|-98|open $WORK/damaged/broken.img: cut short: the volume needs 1474560 bytes, the file holds 600000
a looping FAT|set_fat12 "\$world/broken.img" 3 2|-110|open $WORK/damaged/broken.img: the cluster chain of DISK1.ARC loops back to cluster 2
EOF

finish
