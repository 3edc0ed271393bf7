# GoogleTest from source, so the same tests build natively and for mingw-w64.
set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
if(EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  # Every Windows test needs an initialised Wine prefix; creating it once up
  # front keeps Wine's first-run messages out of the tests and avoids races.
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -E env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" WINEDEBUG=-all
                   "WINEDLLOVERRIDES=mscoree,mshtml=" sh -c "${WINE_PROGRAM} wineboot --init >/dev/null 2>&1; exit 0")
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
endif()

# add_gtest(name sources...): one test program, registered so that ctest runs it
# through CMAKE_CROSSCOMPILING_EMULATOR when cross-compiling.
function(add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
