# cmake -DSOURCE_DIR=completions -DOUTPUT_DIR=dir -P embed_completions.cmake
# Turns the table of shells and their completion scripts into OUTPUT_DIR/completion_scripts.inc,
# which the program compiles in, and writes the files that are installed. Nothing built runs
# here, so cross builds work too.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/shells.cmake)
sealprint_read_shells("${SOURCE_DIR}/shells.tsv")

# Some compilers limit one string literal's length (MSVC to about 16 KiB), so each script is
# written as adjacent pieces.
set(kPieceLength 4096)
set(kDelimiter "sealprint")
# The help's paragraph on keeping the script is wrapped to this width, as the rest of the help.
set(kHelpWidth 78)

# TEXT as the body of a C++ string literal.
function(cxx_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# ITEMS as prose: "a", "a and b", "a, b and c".
function(prose_list out)
  set(items ${ARGN})
  list(POP_BACK items last)
  list(JOIN items ", " text)
  if(text STREQUAL "")
    set(text "${last}")
  else()
    string(APPEND text " and ${last}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# TEXT broken into lines of at most WIDTH bytes at its spaces, each ending in a line feed.
function(wrap text width out)
  # A ";" of the text stands in for CMake's list separator while the words are a list.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" wrapped "${wrapped}${line}\n")
  set(${out} "${wrapped}" PARENT_SCOPE)
endfunction()

set(source "// Generated from ${SOURCE_DIR} by embed_completions.cmake.\n")
set(rows)
set(startup_files)
set(saved_places)
set(installed_titles)
set(load_lines "")
foreach(shell IN LISTS SEALPRINT_SHELLS)
  set(file "${SEALPRINT_SHELL_${shell}_script}")
  set(title "${SEALPRINT_SHELL_${shell}_title}")
  string(SUBSTRING "${title}" 0 1 initial)
  string(TOUPPER "${initial}" initial)
  string(SUBSTRING "${title}" 1 -1 rest)
  set(name "k${initial}${rest}Script")
  file(READ "${SOURCE_DIR}/${file}" script)
  if(script MATCHES "\r")
    message(FATAL_ERROR "${file} has a carriage return; the scripts are kept with line feeds")
  endif()
  string(FIND "${script}" ")${kDelimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw string's end, )${kDelimiter}\"")
  endif()
  string(APPEND source "\nconstexpr std::string_view ${name} =")
  string(LENGTH "${script}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${script}" ${at} ${kPieceLength} piece)
    string(APPEND source "\n    R\"${kDelimiter}(${piece})${kDelimiter}\"")
    math(EXPR at "${at} + ${kPieceLength}")
  endwhile()
  string(APPEND source ";\n")
  set(installed "${SEALPRINT_SHELL_${shell}_installed}")
  if(NOT installed STREQUAL "")
    string(REPLACE "@REQUEST@" "__complete" script "${script}")
    file(WRITE "${OUTPUT_DIR}/installed/${installed}" "${script}")
    list(APPEND installed_titles "${title}")
  endif()

  list(APPEND rows "{\"${shell}\", \"completion script for ${title}\", ${name}}")
  list(APPEND startup_files "${SEALPRINT_SHELL_${shell}_startup}")
  if(NOT SEALPRINT_SHELL_${shell}_saved STREQUAL "")
    list(APPEND saved_places "${SEALPRINT_SHELL_${shell}_saved}")
  endif()
  # The name in a column of its own; a "\n" in the load line goes on below, in the same column.
  string(LENGTH "${shell}" name_length)
  math(EXPR padding "${kShellNameWidth} - ${name_length}")
  string(REPEAT " " ${padding} gap)
  string(REPEAT " " ${kShellNameWidth} indent)
  string(REPLACE "\\n" "\n  ${indent}" load "${SEALPRINT_SHELL_${shell}_load}")
  string(APPEND load_lines "  ${shell}${gap}${load}\n")
endforeach()

list(JOIN SEALPRINT_SHELLS "|" choices)
list(JOIN startup_files ", " startup_files)
list(JOIN saved_places ", " saved_places)
prose_list(installed_titles ${installed_titles})
wrap("For every new shell, add that line to the shell's start-up file (${startup_files}), or \
save the script where the shell looks for completion files: ${saved_places}. \"cmake --install\" \
also installs the ${installed_titles} files, in folders that the build chooses; the FILES section \
of sealprint(1) says which and when each shell finds its file there." ${kHelpWidth} keeping)
list(JOIN rows ", " rows)
cxx_string("${load_lines}" load_lines)
cxx_string("${keeping}" keeping)
string(APPEND source "
// The rows of kShells: the name, its description and its script.
#define SEALPRINT_SHELL_ROWS ${rows}
// The parts of the completion command's help that name the shells.
#define SEALPRINT_HELP_SHELL_CHOICES \"${choices}\"
#define SEALPRINT_HELP_LOAD_LINES \"${load_lines}\"
#define SEALPRINT_HELP_KEEPING_THE_SCRIPT \"${keeping}\"
")
file(WRITE "${OUTPUT_DIR}/completion_scripts.inc" "${source}")
