# Worlds for whole runs that stop at the program's prompts, drivers made by
# the tests, and an extractor that talks. Needs common.sh.

# The sample world in $1 with the diskette out of its drive: the archive
# lies beside the drives as $1/DISK1.ARC until a test puts it into A:
# (put_diskette_in). The soft-font list and its font file are installed with
# the catalogue's stamps, and EPSFONT.FFF is missing, so the first Epson
# driver (LQ1500.DRV, after LASERJET.DRV) asks for the diskette.
make_fetch_world() {
  local dir=$1
  make_sample_world "$dir"
  mv "$dir/A/DISK1.ARC" "$dir/DISK1.ARC"
  cp "$SOURCE_DIR"/examples/diskette/HPSOFT* "$dir/C/QUILLDIR/"
  touch -d '1991-06-01 12:00:00' "$dir"/C/QUILLDIR/HPSOFT*
  rm "$dir/C/QUILLDIR/EPSFONT.FFF"
}
put_diskette_in() { mv "$1/DISK1.ARC" "$1/A/DISK1.ARC"; }

# Writes a driver with one font for the printer MFG MOD, in CR LF lines.
# A printer missing from PRINTER.MFG gives -122; "Epson" "FX-80" converts.
write_driver() {  # write_driver PATH MFG MOD
  printf '%s\r\n' '.. Printer driver' "S-MFG: :\"$2\"" "S-MOD: :\"$3\"" 'S-TBL: :"OLD"' \
    'V-PORT: :1' '######' 'S-TSN: :"ASCII"' 'V-TSI: :1' '#1####' 'S-TF: :"Courier"' \
    'S-FS: :"Courier 10"' 'V-USED: :1' 'V-WD: :10' 'V-HT: :12' '' 'END' >"$1"
}

# An extractor in $WORK/fakebin that writes its own text (and an escape
# sequence that would clear the screen) to standard output, then unpacks
# with the real pkxarc. It touches $WORK/extractor-started and, when
# $WORK/hold exists, waits (up to 10 s) until the test removes that file.
FAKE_EXTRACTOR_TEXT="EXTRACTOR TALKING ON STDOUT"
install_talking_extractor() {
  mkdir -p "$WORK/fakebin"
  cat >"$WORK/fakebin/pkxarc" <<EOF
#!/bin/bash
printf '\\033[2J\\033[1;1H%s\\n' "$FAKE_EXTRACTOR_TEXT"
touch "$WORK/extractor-started"
for _ in \$(seq 1 100); do
  [ -e "$WORK/hold" ] || break
  sleep 0.1
done
exec "$PKXARC" "\$@"
EOF
  chmod +x "$WORK/fakebin/pkxarc"
}

# The sample world in $1 with a DISK1.ARC (made by arc) that holds the
# sample's support files and drivers' names as well: junk in place of
# AAA.DRV (a driver added here, converted before the fetch), a DIABLO.DRV
# (the -122 driver, failed before it), a LASERJET.DRV (the driver whose
# conversion fetches HPSOFT.LST), a STANDARD.DRV that reads as no driver
# (a later driver, replaced before the run reaches it) and ZZZ.DRV (a name
# no driver had).
make_archive_drivers_world() {
  local dir=$1 packing="$WORK/packing"
  make_sample_world "$dir"
  write_driver "$dir/C/QUILLDIR/AAA.DRV" Epson FX-80
  rm -rf "$packing"
  mkdir -p "$packing"
  cp "$SOURCE_DIR"/examples/diskette/* "$packing/"
  printf 'archive copy\r\n' >"$packing/AAA.DRV"
  printf 'archive diablo\r\n' >"$packing/DIABLO.DRV"
  sed 's/"LaserJet II"/"LaserJet"/' "$dir/C/QUILLDIR/LASERJET.DRV" >"$packing/LASERJET.DRV"
  printf 'archive standard\r\nEND\r\n' >"$packing/STANDARD.DRV"
  printf 'zzz\r\n' >"$packing/ZZZ.DRV"
  touch -d '1991-06-01 12:00:00' "$packing"/*
  rm "$dir/A/DISK1.ARC"
  (cd "$packing" && arc a DISK1.ARC ./* >/dev/null && mv DISK1.ARC "$dir/A/")
}
