# Included by CMakeLists.txt and embed_completions.cmake: sealprint_read_shells(TABLE) reads the
# table of shells (completions/shells.tsv, whose header says what each column means) into
# SEALPRINT_SHELLS, the names in the table's order, and SEALPRINT_SHELL_<name>_<column> for each
# column, empty for "-". A line it cannot read, or a row that contradicts itself, stops the build
# with the line's number, so that a mistake in the table never reaches a program or a package.

set(kShellColumns name title script installed folder homebrew pkgconfig parse startup saved load)
# The help's load lines give the name a column this wide.
set(kShellNameWidth 13)

function(sealprint_read_shells table)
  file(READ "${table}" text)
  # CMake's lists are separated by ";", and brackets keep a ";" from separating: either would
  # move fields without a word said.
  if(text MATCHES "[];[]")
    message(FATAL_ERROR "${table}: no field may hold \";\", \"[\" or \"]\"")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH kShellColumns column_count)
  get_filename_component(folder_of_table "${table}" DIRECTORY)
  set(names)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(where "${table}:${number}")
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL column_count OR line MATCHES "\t\t|^\t|\t$")
      message(FATAL_ERROR "${where}: ${count} fields, not ${column_count} separated by one tab "
                          "each (\"-\" for none): ${kShellColumns}")
    endif()
    foreach(column IN LISTS kShellColumns)
      list(POP_FRONT fields value)
      if(value STREQUAL "-")
        set(value "")
      endif()
      set(${column} "${value}")
    endforeach()
    string(LENGTH "${name}" name_length)
    if(NOT name MATCHES "^[a-z][a-z0-9]*$" OR NOT name_length LESS kShellNameWidth)
      message(FATAL_ERROR "${where}: the name \"${name}\" is not a word of lowercase letters and "
                          "digits shorter than ${kShellNameWidth}")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${where}: ${name} is in the table twice")
    endif()
    # The title also names the script's constant in the program (kPowerShellScript).
    if(NOT title MATCHES "^[A-Za-z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${where}: the title \"${title}\" is not one word of letters and digits")
    endif()
    if(script STREQUAL "" OR NOT EXISTS "${folder_of_table}/${script}")
      message(FATAL_ERROR "${where}: no script \"${script}\" beside the table")
    endif()
    if(installed STREQUAL "")
      if(NOT "${folder}${homebrew}${pkgconfig}" STREQUAL "")
        message(FATAL_ERROR "${where}: ${name} installs no file, so it has no folder, Homebrew "
                            "folder or pkg-config package")
      endif()
    elseif(folder STREQUAL "" OR homebrew STREQUAL "")
      message(FATAL_ERROR "${where}: ${name} installs ${installed}, and so needs its folder and "
                          "its Homebrew folder")
    endif()
    if(startup STREQUAL "" OR load STREQUAL "")
      message(FATAL_ERROR "${where}: the help needs ${name}'s start-up file and load line")
    endif()
    list(APPEND names ${name})
    foreach(column IN LISTS kShellColumns)
      set(SEALPRINT_SHELL_${name}_${column} "${${column}}" PARENT_SCOPE)
    endforeach()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${table} names no shell")
  endif()
  set(SEALPRINT_SHELLS ${names} PARENT_SCOPE)
endfunction()
