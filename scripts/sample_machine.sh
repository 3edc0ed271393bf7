# shellcheck shell=bash
# The listing programs of the sample machine, named by its files in examples/sample-machine/:
# NAME.out, NAME.status, and NAME.N.out for a program's Nth start. Sourced by scripts/demo.sh and
# bench/wareroll.sh, so that neither names the programs.

# Prints each program once for every start that the folder serves (a program whose files go up to
# NAME.2.out is started twice), in name order.
listing_program_starts() {
  local folder=$1 file
  for file in "$folder"/*; do
    basename "$file"
  done | awk -F. '
    !($1 in starts) { order[++count] = $1; starts[$1] = 1 }
    NF == 3 && $2 ~ /^[0-9]+$/ && $2 + 0 > starts[$1] { starts[$1] = $2 + 0 }
    END { for (i = 1; i <= count; ++i) for (k = 0; k < starts[order[i]]; ++k) print order[i] }'
}

# Prints each program once, in name order.
listing_programs() {
  listing_program_starts "$1" | uniq
}
