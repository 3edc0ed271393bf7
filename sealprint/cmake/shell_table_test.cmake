# cmake -DWORK_DIR=dir -P shell_table_test.cmake
# The reader of the table of shells and the embedding, on a small table of their own: each
# broken copy stops the build with its line and the fault, and a shell added in a row alone
# reaches the program's rows and its installed file (completion_test holds the help made of the
# rows).
# (Run with -DTABLE=file, it only reads that table, as the build does.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/shells.cmake)
if(DEFINED TABLE)
  sealprint_read_shells("${TABLE}")
  message(STATUS "shells: ${SEALPRINT_SHELLS}")
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
foreach(script IN ITEMS alpha.sh beta.ps gamma.g)
  file(WRITE ${WORK_DIR}/completions/${script} "# ${script} for sealprint @REQUEST@\n")
endforeach()
# Two shells: one with an installed file and a line of the help below its load line, one with
# neither file nor folders nor a place to save the script.
set(kAlpha "alpha\tAlpha\talpha.sh\tsealprint\talpha/completions\talpha_completion\t\
alpha-completion\t-n\t~/.alpharc\talpha/completions/sealprint\t\
source <(sealprint completion alpha)\\n(the old alpha: eval \"$(sealprint completion alpha)\")")
set(kBeta "beta\tBetaShell\tbeta.ps\t-\t-\t-\t-\t-\t$BETA_PROFILE\t-\tsealprint completion beta | run")
set(table "# name\ttitle\t...\n${kAlpha}\n${kBeta}\n")
set(failures 0)

# Reads TEXT as the table: its output, its lines joined, and whether the read stopped.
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
if(stopped OR NOT output MATCHES "shells: alpha;beta")
  fail("the table as it is: ${output}")
endif()

# Each case: what it breaks, its line (2 alpha, 3 beta), the text replaced there (a regular
# expression) and its replacement, and what the error says; "|" separates them, and SEMICOLON
# stands for the character that CMake's lists cannot hold.
set(kBroken
    "a field too few|2|\talpha_completion\t|\t|fields, not 11"
    "an empty field|2|\talpha/completions\t|\t\t|separated by one tab"
    "a field too many|3|run$|run\textra|fields, not 11"
    "a shell twice|3|^beta\t|alpha\t|alpha is in the table twice"
    "a name not in lowercase|3|^beta\t|Beta\t|the name \"Beta\" is not a word"
    "no title|3|\tBetaShell\t|\t-\t|beta has no title"
    "a script that is not there|2|\talpha.sh\t|\talpha.bash\t|no script \"alpha.bash\""
    "a folder without a file|3|\tbeta.ps\t-\t-\t|\tbeta.ps\t-\tbeta\t|installs no file"
    "a file without a folder|2|\talpha/completions\t|\t-\t|needs its folder"
    "a file without a Homebrew folder|2|\talpha_completion\t|\t-\t|needs its folder and its Homebrew"
    "no start-up file|3|\t[$]BETA_PROFILE\t|\t-\t|start-up file and load line"
    "no load line|2|\tsource <[^\t]*$|\t-|start-up file and load line"
    "a semicolon|3|run$|runSEMICOLON|no field may hold"
    "a bracket|3|run$|run [now]|no field may hold")
string(REPLACE "\n" ";" lines "${table}")
foreach(case IN LISTS kBroken)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 what)
  list(GET fields 1 number)
  list(GET fields 2 pattern)
  list(GET fields 3 replacement)
  list(GET fields 4 said)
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

# A third shell in a row of its own: its row, with each column that the program reads and its
# script, and its installed file.
file(WRITE ${WORK_DIR}/completions/shells.tsv "${table}gamma\tGamma\tgamma.g\tsealprint.g\t\
gamma/completions\tgamma_completion\t-\t-\t~/.gammarc\t~/.gamma/sealprint.g\tsource ~/.gamma/s\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}/completions
                        -DOUTPUT_DIR=${WORK_DIR}/out
                        -P ${CMAKE_CURRENT_LIST_DIR}/embed_completions.cmake
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("embedding with a third shell: ${output}")
  message(FATAL_ERROR "${failures} failed")
endif()
file(READ ${WORK_DIR}/out/completion_scripts.inc generated)
set(kExpected
    "        .name = \"alpha\",
        .title = \"Alpha\",
        .startup = \"~/.alpharc\",
        .saved = \"alpha/completions/sealprint\",
        .load = \"source <(sealprint completion alpha)\\n(the old alpha: eval \\\"$(sealprint completion alpha)\\\")\",
        .installed = true,
        .script =
            R\"sealprint(# alpha.sh for sealprint @REQUEST@
)sealprint\",
    },"
    "        .name = \"beta\",
        .title = \"BetaShell\",
        .startup = \"$BETA_PROFILE\",
        .saved = \"\",
        .load = \"sealprint completion beta | run\",
        .installed = false,"
    "        .name = \"gamma\",
        .title = \"Gamma\",
        .startup = \"~/.gammarc\",
        .saved = \"~/.gamma/sealprint.g\",
        .load = \"source ~/.gamma/s\",
        .installed = true,
        .script =
            R\"sealprint(# gamma.g for sealprint @REQUEST@
)sealprint\",")
foreach(expected IN LISTS kExpected)
  string(FIND "${generated}" "${expected}" at)
  if(at EQUAL -1)
    fail("a third shell: no ${expected} in ${WORK_DIR}/out/completion_scripts.inc")
  endif()
endforeach()
file(GLOB installed RELATIVE ${WORK_DIR}/out/installed ${WORK_DIR}/out/installed/*)
if(NOT installed STREQUAL "sealprint;sealprint.g")
  fail("the installed files: ${installed}")
endif()
file(READ ${WORK_DIR}/out/installed/sealprint.g installed)
if(NOT installed STREQUAL "# gamma.g for sealprint __complete\n")
  fail("gamma's installed file: ${installed}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failed")
endif()
message(STATUS "ok: each broken table stopped at its line, a third shell's row embedded")
