# The transcript (standard output not a terminal) of whole runs compared
# with golden files: the sample run, its question answered by the end of
# the input, and a paged list of 21 drivers not updated, paged with a key
# and one answer of the wrong kind. UPDATE_GOLDEN=1 writes the files anew.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

make_sample_world "$WORK/sample"
run_prtupg_in "$WORK/sample" C: A:
check_eq "sample run: exit status" 0 "$STATUS"
compare_golden sample_run.txt "$OUTPUT"

# 21 drivers whose printers PRINTER.MFG does not know, and STANDARD.DRV,
# which converts.
world="$WORK/paged"
make_world_from "$world" conversion
rm "$world"/C/QUILLDIR/*.DRV
for i in $(seq -f '%02g' 1 21); do
  write_driver_file "$world/C/QUILLDIR/N$i.DRV" 'S-MFG: :"Nobody"' "S-MOD: :\"M$i\"" 'S-TBL: :"T"'
done
cp "$FIXTURES/conversion/C/QUILLDIR/EPSONX.DRV" "$world/C/QUILLDIR/STANDARD.DRV"
STDIN_TEXT="?y " run_prtupg_in "$world" C: A:
check_eq "paged list: exit status" 0 "$STATUS"
compare_golden paged_list.txt "$OUTPUT"
finish
