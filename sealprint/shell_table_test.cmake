# cmake -DWORK_DIR=dir -P shell_table_test.cmake
# The table of shells against its reader and the generator: each broken copy of
# completions/shells.tsv stops the build with its line and the fault, and a fifth shell added
# in a row alone reaches the program's rows and help, wrapped as the rest of the help.
# (Run with -DTABLE=file, it only reads that table, as the build does.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/shells.cmake)
if(DEFINED TABLE)
  sealprint_read_shells("${TABLE}")
  message(STATUS "shells: ${SEALPRINT_SHELLS}")
  return()
endif()

set(completions ${CMAKE_CURRENT_LIST_DIR}/completions)
file(READ ${completions}/shells.tsv table)
file(REMOVE_RECURSE ${WORK_DIR})
file(GLOB scripts LIST_DIRECTORIES false ${completions}/*)
file(COPY ${scripts} DESTINATION ${WORK_DIR}/completions)
set(failures 0)

# Reads TEXT as the table, beside the real scripts: its output and whether the read stopped.
function(read_table text out_output out_stopped)
  file(WRITE ${WORK_DIR}/completions/shells.tsv "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${WORK_DIR}/completions/shells.tsv
                          -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake folds its messages' lines; the checks read them as one.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  set(${out_output} "${output}" PARENT_SCOPE)
  if(result EQUAL 0)
    set(${out_stopped} FALSE PARENT_SCOPE)
  else()
    set(${out_stopped} TRUE PARENT_SCOPE)
  endif()
endfunction()

macro(fail)
  message("FAIL ${ARGN}")
  math(EXPR failures "${failures} + 1")
endmacro()

read_table("${table}" output stopped)
if(stopped OR NOT output MATCHES "shells: bash;zsh;fish;powershell")
  fail("the table as it is: ${output}")
endif()

# Each case: what it breaks, the line it is found on, the text replaced there (a regular
# expression) and its replacement, and what the error says; "|" separates them, and SEMICOLON
# stands for the character that CMake's lists cannot hold.
set(kBroken
    "a field too few|25|\tbash_completion\t|\t|fields, not 11"
    "an empty field|26|\tzsh/site-functions\t|\t\t|separated by one tab"
    "a field too many|27|source$|source\textra|fields, not 11"
    "a shell twice|26|^zsh\tzsh|bash\tzsh|bash is in the table twice"
    "a name not in lowercase|27|^fish\t|Fish\t|the name \"Fish\" is not a word"
    "a name too long for the help|27|^fish\t|fishwithlongname\t|shorter than 13"
    "a title of two words|28|\tPowerShell\t|\tPower Shell\t|the title \"Power Shell\""
    "a script that is not there|25|\tsealprint.bash\t|\tsealprint.sh\t|no script \"sealprint.sh\""
    "a folder without a file|28|\tsealprint.ps1\t-\t-\t|\tsealprint.ps1\t-\tpowershell\t|installs no file"
    "a file without a folder|27|\tfish/vendor_completions.d\t|\t-\t|needs its folder"
    "a file without a Homebrew folder|26|\tzsh_completion\t|\t-\t|needs its folder and its Homebrew"
    "no load line|25|\tsource <[^\t]*$|\t-|start-up file and load line"
    "a semicolon|28|Out-String|Out-StringSEMICOLON|no field may hold"
    "a bracket|26|after compinit|after [compinit]|no field may hold")
string(REPLACE "\n" ";" lines "${table}")
foreach(case IN LISTS kBroken)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 what)
  list(GET fields 1 number)
  list(GET fields 2 pattern)
  list(GET fields 3 replacement)
  list(GET fields 4 said)
  # The line as the table holds it: a case that no longer finds its text there fails, so that a
  # line added above the rows shows here rather than leaving a case that breaks nothing.
  math(EXPR index "${number} - 1")
  list(GET lines ${index} line)
  string(REGEX REPLACE "${pattern}" "${replacement}" broken_line "${line}")
  if(broken_line STREQUAL line)
    fail("${what}: line ${number} holds no ${pattern}: ${line}")
    continue()
  endif()
  string(REPLACE "SEMICOLON" ";" broken_line "${broken_line}")
  string(REPLACE "${line}\n" "${broken_line}\n" broken "${table}")
  read_table("${broken}" output stopped)
  string(FIND "${output}" "shells.tsv:${number}: " at_line)
  string(FIND "${output}" "${said}" at_said)
  if(NOT stopped)
    fail("${what}: the table was read")
  elseif(at_line EQUAL -1 AND NOT said STREQUAL "no field may hold")
    fail("${what}: no line ${number} in: ${output}")
  elseif(at_said EQUAL -1)
    fail("${what}: not \"${said}\" in: ${output}")
  endif()
endforeach()

# A fifth shell in a row of its own: its row, its choice, its load line and, in the paragraph on
# keeping the script, its start-up file, its place and its installed file, within the width.
file(WRITE ${WORK_DIR}/completions/toysh.toy "# toysh completion for sealprint @REQUEST@\n")
file(WRITE ${WORK_DIR}/completions/shells.tsv "${table}toysh\tToysh\ttoysh.toy\tsealprint.toy\t\
toysh/completions\ttoysh_completion\t-\t-\t~/.config/toysh/config.toy\t\
~/.config/toysh/completions/sealprint.toy\tsource ~/.cache/sealprint.toy\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/completions
                        -DOUTPUT_DIR=${WORK_DIR}/out
                        -P ${CMAKE_CURRENT_LIST_DIR}/embed_completions.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("embedding with a fifth shell: ${output}")
else()
  file(READ ${WORK_DIR}/out/completion_scripts.inc generated)
  file(READ ${WORK_DIR}/out/installed/sealprint.toy installed)
  foreach(expected IN ITEMS
          "constexpr std::string_view kToyshScript =\n    R\"sealprint(# toysh completion"
          "{\"powershell\", \"completion script for PowerShell\", kPowerShellScript}, {\"toysh\", \"completion script for Toysh\", kToyshScript}\n"
          "#define SEALPRINT_HELP_SHELL_CHOICES \"bash|zsh|fish|powershell|toysh\"\n"
          "Invoke-Expression\\n  toysh        source ~/.cache/sealprint.toy\\n\""
          "$PROFILE, ~/.config/toysh/config.toy),\\nor save"
          "~/.config/fish/completions/sealprint.fish,\\n~/.config/toysh/completions/sealprint.toy."
          "bash, zsh, fish and Toysh files")
    string(FIND "${generated}" "${expected}" at)
    if(at EQUAL -1)
      fail("a fifth shell: no ${expected} in ${WORK_DIR}/out/completion_scripts.inc")
    endif()
  endforeach()
  if(NOT installed STREQUAL "# toysh completion for sealprint __complete\n")
    fail("a fifth shell's installed file: ${installed}")
  endif()
  string(REGEX MATCH "SEALPRINT_HELP_KEEPING_THE_SCRIPT \"([^\n]*)\"\n" keeping "${generated}")
  string(REPLACE "\\\"" "\"" keeping "${CMAKE_MATCH_1}")
  string(REPLACE "\\n" ";" keeping_lines "${keeping}")
  foreach(line IN LISTS keeping_lines)
    string(LENGTH "${line}" length)
    if(length GREATER 78)
      fail("a help line of ${length} bytes: ${line}")
    endif()
  endforeach()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
message(STATUS "ok: the table read, each broken copy stopped at its line, a fifth shell embedded")
