# The README's first command, examples/run-sample.sh, with standard input
# not a terminal and the programs already built: it exits 0, converts the
# copy of the sample drives (one support file set fetched from the sample
# diskette), leaves the originals as they were and tells what changed.
source "$(dirname "$0")/lib/common.sh"

sample="$WORK/sample"
before=$(cd "$SOURCE_DIR/examples" && find . -type f -exec md5sum {} + | sort)
output=$(PRTUPG_BUILD_DIR="$BIN_DIR" PRTUPG_SAMPLE_DIR="$sample" \
  bash "$SOURCE_DIR/examples/run-sample.sh" </dev/null 2>&1)
check_eq "exit status" 0 "$?"
quill="$sample/C/QUILLDIR"
for driver in LASERJET LQ1500 PROPRINT STANDARD; do
  check "$driver.DRV converted" bash -c "! cmp -s '$SOURCE_DIR/examples/C/QUILLDIR/$driver.DRV' '$quill/$driver.DRV'"
done
check "STANDARD.DRV's new table" grep -qF 'S-TBL: :"EPSFX"' "$quill/STANDARD.DRV"
check "the driver not updated kept as .OLD" cmp -s "$SOURCE_DIR/examples/C/QUILLDIR/DIABLO.DRV" "$quill/DIABLO.OLD"
check_eq "no .DRV of it left" "" "$(ls "$quill" | grep -x 'DIABLO.DRV')"
check_eq "no converted driver left as .\$\$\$" "" "$(ls "$quill" | grep -F '.$$$')"
check "soft-font list fetched from the diskette" cmp -s "$SOURCE_DIR/examples/diskette/HPSOFT.LST" "$quill/HPSOFT.LST"
check "soft-font file fetched from the diskette" cmp -s "$SOURCE_DIR/examples/diskette/HPSOFTAC.FFF" "$quill/HPSOFTAC.FFF"
check "the log" grep -qF "DIABLO.DRV : -122" "$quill/DRVERR.LST"
check "the log's closing line" grep -qF "MYEXIT =  : 0" "$quill/DRVERR.LST"
check "the program's report" grep -qxF "Driver upgrade completed." <<<"$output"
check "the summary of what changed" grep -qF "not updated (the driver as it was, renamed NAME.OLD): DIABLO.OLD" <<<"$output"
check "the fetched files named" grep -qF "fetched from the diskette A:\\DISK1.ARC: HPSOFT.LST HPSOFTAC.FFF" <<<"$output"
check_eq "the originals untouched" "$before" "$(cd "$SOURCE_DIR/examples" && find . -type f -exec md5sum {} + | sort)"

finish
