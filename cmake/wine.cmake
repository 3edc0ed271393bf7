# Runs the Windows test programs under Wine; included only when tests are built, so that
# wareroll.exe alone builds without Wine.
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
