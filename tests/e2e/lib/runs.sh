# Helpers of the whole-run tests: worlds made from the fixtures, data files
# written with CR LF line ends, runs with a chosen PATH, and the log.
# Source after common.sh.

FIXTURES="$SOURCE_DIR/tests/fixtures"
TIMEOUT=$(command -v timeout)

# A fresh world in $1 from tests/fixtures/$2 (its C and A folders).
make_world_from() {  # make_world_from DIR FIXTURE
  rm -rf "$1"
  mkdir -p "$1"
  cp -R "$FIXTURES/$2/C" "$FIXTURES/$2/A" "$1/"
}

# Writes standard input to the file $1 with every line ended by CR LF.
crlf_file() {  # crlf_file PATH <TEXT
  sed 's/$/\r/' >"$1"
}

# A driver that reads completely: its main section (the lines given as
# arguments), one symbol set and one font.
write_driver_file() {  # write_driver_file PATH MAIN_LINE...
  local path=$1
  shift
  {
    printf '%s\n' "$@"
    printf '%s\n' '######' 'S-TSN: :"ASCII"' 'V-TSI: :1' '#1####' \
      'S-TF: :"Courier"' 'S-FS: :"Courier 10"' 'V-WD: :10' 'V-HT: :12' END
  } | crlf_file "$path"
}

# Like run_prtupg_in, with the given PATH for the program (and so for the
# extractor it starts).
run_with_path() {  # run_with_path PATH_VALUE DIR ARGS...
  local search=$1 dir=$2
  shift 2
  OUTPUT=$(cd "$dir" && printf '%s' "${STDIN_TEXT:-}" |
    PATH="$search" "$TIMEOUT" 60 "$PRTUPG" "$@")
  STATUS=$?
}

# The run's log in driver directory $1, without its CRs.
log_of() {  # log_of DRIVER_DIR
  tr -d '\r' <"$1/DRVERR.LST"
}

# The names of the files in $1, sorted, on one line.
files_in() {  # files_in DIR
  (cd "$1" && ls -A | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
}

# True when the transcript in $OUTPUT has the line exactly.
has_line() {  # has_line LINE
  grep -qxF -- "$1" <<<"$OUTPUT"
}

# True when the transcript in $OUTPUT holds the lines of the block, one
# after the other.
has_block() {  # has_block LINES
  [[ $'\n'"$OUTPUT"$'\n' == *$'\n'"$1"$'\n'* ]]
}

# How many transcript lines are exactly the given line.
count_lines() {  # count_lines LINE
  grep -cxF -- "$1" <<<"$OUTPUT"
}

# How many times the text stands in the transcript.
count_text() {  # count_text TEXT
  grep -oF -- "$1" <<<"$OUTPUT" | wc -l
}

# The closing lines of a log: the termination lines for the code (none for
# 0), the not-updated count when not 0, MYEXIT, and the starting memory.
expected_log_end() {  # expected_log_end CODE NOT_UPDATED
  [ "$1" -ne 0 ] && echo "Terminated with  : $1"
  [ "$2" -ne 0 ] && echo "_was_good returned : $2"
  echo "MYEXIT =  : $1"
  echo "        starting free memory:  : 30000"
}

# The log without its last two memory lines, whose figures depend on the
# records held.
log_without_memory() {  # log_without_memory DRIVER_DIR
  log_of "$1" | grep -vE '^(minimum available during run|         free memory at exit):  : [0-9]+$'
}
