# Included by CMakeLists.txt after the table of shells is read (shells.cmake): sets the install
# rule of each shell's completion file, and SEALPRINT_INSTALLED_FILES (SHELL=FILE, absolute) and
# SEALPRINT_HAND_SET_FOLDERS for the install test.

# Where each shell's file is installed. A relative folder is below the install prefix. Every
# default lies below the prefix, so that an install as a normal user, under --prefix or DESTDIR,
# writes nothing outside it: the folder that this machine's shells read there (the completionsdir
# of bash-completion's and fish's pkg-config files, or an entry of zsh's $fpath), else the usual
# one. Fish reads the folder below another prefix only when XDG_DATA_DIRS names PREFIX/share; a
# folder outside the prefix is installed to only when set by hand. A cross build cannot ask the
# target's shells: it takes the usual folders.
function(sealprint_below_prefix folder out)
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${folder}" NORMALIZE below)
  if(below)
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(installing_shells)
foreach(shell IN LISTS SEALPRINT_SHELLS)
  if(NOT SEALPRINT_SHELL_${shell}_installed STREQUAL "")
    list(APPEND installing_shells ${shell})
    set(${shell}_default ${CMAKE_INSTALL_DATADIR}/${SEALPRINT_SHELL_${shell}_folder})
  endif()
endforeach()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  foreach(shell IN LISTS installing_shells)
    if(PKG_CONFIG_FOUND AND NOT SEALPRINT_SHELL_${shell}_pkgconfig STREQUAL "")
      pkg_get_variable(${shell}_folders ${SEALPRINT_SHELL_${shell}_pkgconfig} completionsdir)
    endif()
  endforeach()
  # Without its pkg-config file, fish names the vendor folders it reads; its own comes last.
  find_program(SEALPRINT_FISH fish)
  mark_as_advanced(SEALPRINT_FISH)
  if(SEALPRINT_FISH AND NOT fish_folders)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_DIRS ${SEALPRINT_FISH} -c
                            "printf '%s\\n' $__fish_vendor_completionsdirs"
                    OUTPUT_VARIABLE fish_folders OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" fish_folders "${fish_folders}")
  endif()
  # The first folder below the prefix, else the usual one set above.
  foreach(shell IN LISTS installing_shells)
    foreach(folder IN LISTS ${shell}_folders)
      sealprint_below_prefix("${folder}" below)
      if(below)
        set(${shell}_default "${below}")
        break()
      endif()
    endforeach()
  endforeach()
  find_program(SEALPRINT_ZSH zsh)
  mark_as_advanced(SEALPRINT_ZSH)
  if(SEALPRINT_ZSH)
    execute_process(COMMAND ${SEALPRINT_ZSH} -fc "print -rl -- $fpath"
                    OUTPUT_VARIABLE zsh_fpath OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" zsh_fpath "${zsh_fpath}")
    # site-functions is for what the machine's administrator adds, vendor-completions (Debian's)
    # for packages; whichever zsh reads below the prefix.
    foreach(folder IN ITEMS site-functions vendor-completions)
      set(candidate "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/${folder}")
      cmake_path(NORMAL_PATH candidate)
      if(candidate IN_LIST zsh_fpath)
        set(zsh_default ${CMAKE_INSTALL_DATADIR}/zsh/${folder})
        break()
      endif()
    endforeach()
  endif()
endif()
# The absolute files, and the shells whose folder was set by hand, for the install test.
set(SEALPRINT_INSTALLED_FILES)
set(SEALPRINT_HAND_SET_FOLDERS)
foreach(shell IN LISTS installing_shells)
  set(name ${SEALPRINT_SHELL_${shell}_installed})
  string(TOUPPER ${shell} variable)
  set(variable SEALPRINT_${variable}_COMPLETION_DIR)
  # A folder left at its default follows a new prefix; one set by hand stays.
  if(DEFINED ${variable}_DEFAULT AND "${${variable}}" STREQUAL "${${variable}_DEFAULT}")
    unset(${variable} CACHE)
  endif()
  set(${variable} "${${shell}_default}" CACHE STRING
      "Folder of the installed ${shell} completion file; relative means below the install prefix")
  set(${variable}_DEFAULT "${${shell}_default}" CACHE INTERNAL "")
  install(FILES ${SEALPRINT_INSTALLED_COMPLETIONS}/${name} DESTINATION ${${variable}})
  set(folder "${${variable}}")
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  list(APPEND SEALPRINT_INSTALLED_FILES "${shell}=${folder}/${name}")
  if(NOT "${${variable}}" STREQUAL "${${shell}_default}")
    list(APPEND SEALPRINT_HAND_SET_FOLDERS ${shell})
  endif()
endforeach()
string(JOIN " " SEALPRINT_HAND_SET_FOLDERS ${SEALPRINT_HAND_SET_FOLDERS})
