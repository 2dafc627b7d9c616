# Whole runs that convert drivers: each converted driver byte for byte
# against its expected file (tests/fixtures/conversion/expected).
#   EPSONX.DRV  "Epson X" written as "Epson"; the model's TBL, FF and DOWN
#               copied; one font replaced by its FS ahead of a better score,
#               one by the score 12 that beats 160, one by the only candidate
#               of its TF left; its SS value kept, USED never copied, its PT
#               cleared; TSI 2 and 3 following fonts 2 and 3 to positions 3
#               and 2.
#   SECOND.DRV  two fonts without a candidate: the first pass rewrites the
#               driver in place, the second pass regroups the font that took
#               its candidate's TF and writes the result; the TSI values follow.
#   CART.DRV    a cartridge font through the CLST list (its variant source
#               name canonicalised), a soft font through the SLST list, the
#               old CLST replaced by the model's, DOWN kept.
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/runs.sh"

expected_dir="$FIXTURES/conversion/expected"
world="$WORK/world"
drive="$world/C/QUILLDIR"

# The conversion fixture run twice: as it is, and with EPSONX.DRV named
# STANDARD.DRV, whose conversion alone makes the exit status 0. Each case:
# the name the Epson driver goes by, and the exit status.
for case in EPSONX:2 STANDARD:0; do
  IFS=: read -r epson status <<<"$case"
  make_world_from "$world" conversion
  [ "$epson" = EPSONX ] || mv "$drive/EPSONX.DRV" "$drive/$epson.DRV"
  run_prtupg_in "$world" C: A:

  check "$epson.DRV converted byte for byte" cmp "$expected_dir/EPSONX.DRV" "$drive/$epson.DRV"
  for name in SECOND CART; do
    check "$name converted byte for byte ($epson.DRV)" cmp "$expected_dir/$name.DRV" "$drive/$name.DRV"
  done
  check_eq "driver directory after the run ($epson.DRV)" \
    "$(printf '%s\n' ACMECART.LST ACMECB.FFF ACMEF.FFF ACMESOFT.LST ACMESP.FFF CART.DRV DRVERR.LST \
      EPSF.FFF "$epson.DRV" PRINTER.MFG SECOND.DRV ZETAF.FFF | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')" \
    "$(files_in "$drive")"
  check_eq "log of a run where every driver converted ($epson.DRV)" "$(expected_log_end 0 0)" \
    "$(log_without_memory "$drive")"
  check "completed ($epson.DRV)" has_line "Driver upgrade completed."
  check "no question when every driver converted ($epson.DRV)" \
    bash -c '! grep -qF "(Y/N)" <<<"$1"' _ "$OUTPUT"
  # The progress line is drawn again in place for each font group and pass
  # (SECOND.DRV has three groups in the first pass and two in the second);
  # the transcript shows it once, before the next driver or the evaluation.
  case $epson in
    EPSONX) after_second="Upgrade process completed, evaluating results..." ;;
    STANDARD) after_second="Updating driver: STANDARD.DRV (driver 3 of 3)" ;;
  esac
  second_progress=$(grep -A2 -F "Updating driver: SECOND.DRV" <<<"$OUTPUT" | tail -2)
  check_eq "SECOND.DRV's progress shown once ($epson.DRV)" "working...
$after_second" "$second_progress"
  check_eq "exit status with $epson.DRV" "$status" "$STATUS"
done

finish
