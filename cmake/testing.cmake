# GoogleTest, the first of: an installed copy (a package manager's: Homebrew's, Debian's
# libgtest-dev), a source tree (Debian's googletest, the one way for the mingw-w64 cross build,
# whose toolchain looks for packages only below its own root), a download where the network allows.
set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
option(GTEST_FETCH "Download GoogleTest when neither an installed copy nor a source tree is found" ON)
# How a source tree or a download is built: GoogleTest alone, nothing installed.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
find_package(GTest QUIET)
if(GTest_FOUND)
  if(GTest_DIR)
    message(STATUS "GoogleTest: the installed copy in ${GTest_DIR}")
  else()
    message(STATUS "GoogleTest: the installed copy ${GTEST_LIBRARY}")
  endif()
elseif(EXISTS "${GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(STATUS "GoogleTest: built from ${GTEST_SOURCE_DIR}")
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
elseif(GTEST_FETCH)
  set(GTEST_FETCH_REPOSITORY https://github.com/google/googletest.git)
  set(GTEST_FETCH_TAG v1.14.0)
  message(STATUS "GoogleTest: none installed, fetching ${GTEST_FETCH_TAG} from "
                 "${GTEST_FETCH_REPOSITORY} (without a network: install it, e.g. "
                 "'brew install googletest', or configure with -DBUILD_TESTING=OFF)")
  include(FetchContent)
  FetchContent_Declare(googletest
    GIT_REPOSITORY ${GTEST_FETCH_REPOSITORY}
    GIT_TAG ${GTEST_FETCH_TAG}
    GIT_SHALLOW TRUE)
  FetchContent_MakeAvailable(googletest)
else()
  message(FATAL_ERROR "GoogleTest not found: install it (brew install googletest; apt-get install "
                      "googletest), set GTEST_SOURCE_DIR, or configure with -DBUILD_TESTING=OFF")
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
  # Every Windows test needs an initialised Wine prefix; creating it once up
  # front keeps Wine's first-run messages out of the tests and avoids races.
  # Started the way ctest starts every Windows test program; wineboot's result is left to them.
  add_test(NAME wine_prefix COMMAND sh -c "\"$@\" wineboot --init >/dev/null 2>&1; exit 0" sh
                                    ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
endif()

# add_gtest(name sources... [PROPERTIES property value...]): one test program. Natively each of its
# cases is a ctest test of its own, named Suite.Case (ctest -R SourceListing); where the program
# runs through an emulator (Wine) or not at all (macOS from Linux), the program is one test, as
# listing its cases would mean running it at build time. PROPERTIES go to every test it makes; each is labelled with the program's name
# (ctest -L NAME runs them all).
include(GoogleTest)
function(add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${name} ${arg_PROPERTIES})
    if(WIN32)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
  else()
    # Value-parameterised cases keep their index in the name: their printed values may hold
    # anything, line ends included.
    gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${name} ${arg_PROPERTIES})
  endif()
endfunction()
