# Drivers that fail in their second pass (the candidates their first pass
# takes name a cartridge no list has): on generated worlds, each is kept as
# NAME.OLD with the bytes the user had, and --restore gives them back.
source "$(dirname "$0")/lib/common.sh"

check "drivers that fail their second pass keep their original bytes" \
  python3 "$SOURCE_DIR/tests/e2e/lib/second_pass_check.py" "$PRTUPG" "$BIN_DIR" "$WORK"
finish
