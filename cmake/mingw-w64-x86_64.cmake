# Cross-compiles for 64-bit Windows with the posix-threads flavour of mingw-w64
# and runs the resulting test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The build machine's packages (its GoogleTest, for one) are not for the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained exe: no libstdc++/winpthread DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(WINE_PROGRAM NAMES wine64 wine PATHS /usr/lib/wine /usr/lib/wine64 REQUIRED)
# Wine 8 fails about one process start in 9,000 (ERROR_INTERNAL_ERROR) when a
# randomised mapping takes the address of its shared user data page; without
# address randomisation no start failed in 72,000. Children inherit the setting.
# Some containers forbid it (Docker's default seccomp profile): then plain Wine.
find_program(SETARCH_PROGRAM setarch)
if(SETARCH_PROGRAM)
  execute_process(COMMAND ${SETARCH_PROGRAM} --addr-no-randomize true RESULT_VARIABLE setarch_status
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(SETARCH_PROGRAM AND setarch_status EQUAL 0)
  set(WINE_COMMAND ${SETARCH_PROGRAM} --addr-no-randomize ${WINE_PROGRAM})
else()
  set(WINE_COMMAND ${WINE_PROGRAM})
endif()
# Cached so that the scripts start Wine the way the tests do (scripts/wine.sh).
set(WINE_COMMAND "${WINE_COMMAND}" CACHE INTERNAL "how tests and scripts start Wine")
# The prefix lives in the build folder so that tests never touch ~/.wine, and
# Wine's own diagnostics stay out of the output that tests compare.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    ${WINE_COMMAND})
