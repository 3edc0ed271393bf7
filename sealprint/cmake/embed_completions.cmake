# cmake -DSOURCE_DIR=completions -DOUTPUT_DIR=dir -P embed_completions.cmake
# Hands the table of shells to the program as data: OUTPUT_DIR/completion_scripts.inc holds a row
# for each shell with its script, which completion_command.cpp compiles in and makes its help
# from; and writes the files that are installed. Nothing built runs here, so cross builds work too.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/shells.cmake)
sealprint_read_shells("${SOURCE_DIR}/shells.tsv")

# Some compilers limit one string literal's length (MSVC to about 16 KiB), so each script is
# written as adjacent pieces.
set(kPieceLength 4096)
set(kDelimiter "sealprint")

# TEXT as a C++ string literal.
function(cxx_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(source "// Generated from ${SOURCE_DIR}/shells.tsv by embed_completions.cmake.\n\n")
string(APPEND source "constexpr ShellRow kShellRows[] = {\n")
foreach(shell IN LISTS SEALPRINT_SHELLS)
  set(file "${SEALPRINT_SHELL_${shell}_script}")
  file(READ "${SOURCE_DIR}/${file}" script)
  if(script MATCHES "\r")
    message(FATAL_ERROR "${file} has a carriage return; the scripts are kept with line feeds")
  endif()
  string(FIND "${script}" ")${kDelimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw string's end, )${kDelimiter}\"")
  endif()
  set(installed "${SEALPRINT_SHELL_${shell}_installed}")
  if(installed STREQUAL "")
    set(installs false)
  else()
    set(installs true)
    string(REPLACE "@REQUEST@" "__complete" installed_script "${script}")
    file(WRITE "${OUTPUT_DIR}/installed/${installed}" "${installed_script}")
  endif()
  # The table writes the load line's line break as "\n".
  string(REPLACE "\\n" "\n" load "${SEALPRINT_SHELL_${shell}_load}")
  string(APPEND source "    {\n")
  foreach(column IN ITEMS name title startup saved)
    cxx_string("${SEALPRINT_SHELL_${shell}_${column}}" value)
    string(APPEND source "        .${column} = ${value},\n")
  endforeach()
  cxx_string("${load}" load)
  string(APPEND source "        .load = ${load},\n        .installed = ${installs},\n"
                       "        .script =")
  string(LENGTH "${script}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${script}" ${at} ${kPieceLength} piece)
    string(APPEND source "\n            R\"${kDelimiter}(${piece})${kDelimiter}\"")
    math(EXPR at "${at} + ${kPieceLength}")
  endwhile()
  string(APPEND source ",\n    },\n")
endforeach()
string(APPEND source "};\n")
file(WRITE "${OUTPUT_DIR}/completion_scripts.inc" "${source}")
