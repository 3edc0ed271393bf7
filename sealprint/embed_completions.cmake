# cmake -DSOURCE_DIR=completions -DOUTPUT_DIR=dir -P embed_completions.cmake
# Turns the completion scripts into OUTPUT_DIR/completion_scripts.inc, which the program compiles
# in, and writes the files that are installed. Nothing built runs here, so cross builds work too.
cmake_minimum_required(VERSION 3.25)

# script file : C++ name : installed file (none for PowerShell, which has no such folder)
set(kScripts
    sealprint.bash:kBashScript:sealprint
    _sealprint:kZshScript:_sealprint
    sealprint.fish:kFishScript:sealprint.fish
    sealprint.ps1:kPowerShellScript:)
# Some compilers limit one string literal's length (MSVC to about 16 KiB), so each script is
# written as adjacent pieces.
set(kPieceLength 4096)
set(kDelimiter "sealprint")

set(source "// Generated from ${SOURCE_DIR} by embed_completions.cmake.\n")
foreach(entry IN LISTS kScripts)
  string(REPLACE ":" ";" fields "${entry}")
  list(GET fields 0 file)
  list(GET fields 1 name)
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
  list(GET fields 2 installed)
  if(NOT installed STREQUAL "")
    string(REPLACE "@REQUEST@" "__complete" script "${script}")
    file(WRITE "${OUTPUT_DIR}/installed/${installed}" "${script}")
  endif()
endforeach()
file(WRITE "${OUTPUT_DIR}/completion_scripts.inc" "${source}")
