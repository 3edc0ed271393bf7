# Sourced by scripts/package.sh and scripts/package_check.sh, so in what macOS has (bash 3.2):
# reads the table of shells, sealprint/completions/shells.tsv, whose header says what its
# columns mean. The build checks the table; this takes it as checked.
shell_table=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/sealprint/completions/shells.tsv

# One line for each shell that has a completion file, "NAME share/FOLDER/FILE": where the file
# lies below an install prefix that keeps the usual folders, as the packages do. Fails when it
# finds none, so that a table gone astray cannot make a package without them look right.
completion_members() {
  local name title script installed folder rest found=
  while IFS=$'\t' read -r name title script installed folder rest; do
    case $name in '#'* | '') continue ;; esac
    [[ $installed == - ]] || { echo "$name share/$folder/$installed"; found=1; }
  done <"$shell_table" || return 1
  [[ $found ]] || { echo "no completion file in $shell_table" >&2; return 1; }
}
