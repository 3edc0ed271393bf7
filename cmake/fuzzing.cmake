# add_fuzzer(name sources...): a libFuzzer program. The fuzz preset already
# instruments every object (fuzzer-no-link plus sanitizers); this adds the driver.
function(add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/test_support)
endfunction()

# The fuzzers' two header-only dependencies: libFuzzer's input splitter (shipped with clang's
# fuzzer runtime) and a strict JSON parser. Both are plain C++, the same for every target, so a
# cross build takes them from the build machine too. Each is copied alone into the build folder,
# as the folders they lie in also hold the machine's own C headers.
set(FUZZ_HEADERS ${CMAKE_BINARY_DIR}/fuzz_headers)
set(fuzzer_header_hints)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                  OUTPUT_VARIABLE compiler_resources OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(APPEND fuzzer_header_hints ${compiler_resources}/include)
endif()
# Debian's clang-N, Homebrew's llvm, and a clang installed beside the compiler (MSYS2's
# mingw-w64-ucrt-x86_64-compiler-rt lies in the prefix of its g++ too).
get_filename_component(compiler_prefix "${CMAKE_CXX_COMPILER}" DIRECTORY)
file(GLOB found_hints LIST_DIRECTORIES true /usr/lib/llvm-*/lib/clang/*/include
     /opt/homebrew/opt/llvm/lib/clang/*/include /usr/local/opt/llvm/lib/clang/*/include
     ${compiler_prefix}/../lib/clang/*/include)
list(APPEND fuzzer_header_hints ${found_hints})
find_path(FUZZER_HEADER_DIR fuzzer/FuzzedDataProvider.h HINTS ${fuzzer_header_hints}
          NO_CMAKE_FIND_ROOT_PATH)
find_path(JSON_HEADER_DIR nlohmann/json.hpp HINTS /opt/homebrew/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH)
# What a replay names when it reports a skip, by the variable that its REQUIRES names.
set(FUZZER_HEADER_DIR_NEEDS "libFuzzer's fuzzer/FuzzedDataProvider.h (Debian: libclang-rt-19-dev; \
Homebrew: llvm; MSYS2: mingw-w64-ucrt-x86_64-compiler-rt)")
set(JSON_HEADER_DIR_NEEDS "nlohmann/json.hpp (Debian: nlohmann-json3-dev; Homebrew: \
nlohmann-json; MSYS2: mingw-w64-ucrt-x86_64-nlohmann-json)")
if(FUZZER_HEADER_DIR)
  file(COPY ${FUZZER_HEADER_DIR}/fuzzer/FuzzedDataProvider.h DESTINATION ${FUZZ_HEADERS}/fuzzer)
endif()
if(JSON_HEADER_DIR)
  file(COPY ${JSON_HEADER_DIR}/nlohmann DESTINATION ${FUZZ_HEADERS})
endif()

# add_fuzz_regressions(fuzzer SOURCES sources... [LIBRARIES libraries...] [REQUIRES variables...])
# A test that replays every input kept in fuzz/regressions/<fuzzer>/ beside the calling
# CMakeLists.txt through the fuzzer's entry point, built with the replay main of test_support
# instead of libFuzzer: the inputs a fuzzer once failed on, and seeds of its paths, on every
# ctest run. Where a variable named in REQUIRES is false (a header missing), the test reports
# itself skipped and names what is missing.
function(add_fuzz_regressions fuzzer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;REQUIRES")
  set(test ${fuzzer}_regressions)
  set(inputs ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${fuzzer})
  foreach(requirement IN LISTS arg_REQUIRES)
    if(NOT ${requirement})
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo "SKIP: needs ${${requirement}_NEEDS}")
      set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIP: ")
      return()
    endif()
  endforeach()
  add_executable(${test} ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/test_support/fuzz_replay.cpp)
  target_link_libraries(${test} PRIVATE ${arg_LIBRARIES})
  target_include_directories(${test} PRIVATE ${PROJECT_SOURCE_DIR}/test_support)
  target_include_directories(${test} SYSTEM PRIVATE ${FUZZ_HEADERS})
  add_test(NAME ${test} COMMAND ${test} ${inputs})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
