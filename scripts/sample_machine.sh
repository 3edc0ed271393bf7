# shellcheck shell=bash
# The listing programs of the sample machine, named by its files in examples/sample-machine/:
# NAME.out, NAME.status, and NAME.N.out for a program's Nth start; and wareroll's run on it.
# Sourced by scripts/demo.sh, bench/wareroll.sh and scripts/readme_sample_machine_test.py, so
# that none names the programs or sets the machine up.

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

# run_on_sample_machine PROGRAMS FOLDER [LISTINGS]: runs PROGRAMS/wareroll.exe under Wine on the
# sample machine in FOLDER, whose listing programs are copies of PROGRAMS/fake_lister.exe that
# print the listings in LISTINGS (examples/sample-machine by default), and prints what
# scripts/demo.sh shows of it: two heading lines, then what wareroll writes, standard error and
# output as one stream. The machine is a Wine prefix of its own (FOLDER/wineprefix, made once)
# whose search path holds only the stand-ins' folder, so that Wine's own powershell stub stays out
# of reach. Needs the wine array of find_wine (scripts/wine.sh) and a function quietly that runs
# a command out of sight.
run_on_sample_machine() {
  local programs=$1 sample listings=${3:-examples/sample-machine}
  local bin windows_bin marker listing name
  sample=$(realpath -m "$2")
  local -x WINEPREFIX=$sample/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  bin=$sample/bin
  windows_bin="Z:${bin//\//\\}"
  marker=$sample/search-path
  if [[ $(cat "$marker" 2>/dev/null) != "$windows_bin" ]]; then
    mkdir -p "$sample"
    if [[ ! -d $WINEPREFIX ]]; then
      echo "-- making the sample machine's Wine prefix (once, about half a minute)"
      quietly "${wine[@]}" wineboot --init
    fi
    quietly "${wine[@]}" reg add \
      'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
      /v PATH /t REG_EXPAND_SZ /d "$windows_bin" /f
    echo "$windows_bin" >"$marker"
  fi
  # Fresh each run: a stand-in counts its starts in NAME.args beside it.
  rm -rf "$bin" "$sample/work"
  mkdir -p "$bin" "$sample/work"
  cp "$listings"/* "$bin/"
  mapfile -t listing < <(listing_programs "$listings")
  for name in "${listing[@]}"; do
    cp "$programs/fake_lister.exe" "$bin/$name.exe"
  done

  echo "== wareroll on a SAMPLE Windows machine under Wine, not this one: its listing programs"
  echo "== (${listing[*]}) are stand-ins printing $listings/*.out"
  (cd "$sample/work" && "${wine[@]}" "$programs/wareroll.exe" 2>&1)
}
