# add_fuzzer(name sources...): a libFuzzer program. The fuzz preset already
# instruments every object (fuzzer-no-link plus sanitizers); this adds the driver.
function(add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# libFuzzer's input splitter is one header, shipped with clang's fuzzer runtime (Debian:
# libclang-rt-N-dev); plain C++, so an ordinary build can compile a fuzzer that uses it. Copied
# alone, as the folder it lies in also holds clang's own C headers.
file(GLOB FUZZER_HEADER_HINTS LIST_DIRECTORIES true /usr/lib/llvm-*/lib/clang/*/include
     /opt/homebrew/opt/llvm/lib/clang/*/include /usr/local/opt/llvm/lib/clang/*/include)
find_path(FUZZER_HEADER_DIR fuzzer/FuzzedDataProvider.h HINTS ${FUZZER_HEADER_HINTS})
set(FUZZER_HEADER_COPY ${CMAKE_BINARY_DIR}/fuzzer_header)
if(FUZZER_HEADER_DIR)
  file(COPY ${FUZZER_HEADER_DIR}/fuzzer/FuzzedDataProvider.h
       DESTINATION ${FUZZER_HEADER_COPY}/fuzzer)
endif()

# add_fuzz_regressions(fuzzer SOURCES sources... [LIBRARIES libraries...] [REQUIRES variables...])
# A test that replays every input kept in fuzz_regressions/<fuzzer>/ beside the calling
# CMakeLists.txt through the fuzzer's entry point, built with the replay main of test_support
# instead of libFuzzer: the inputs a fuzzer once failed on, and seeds of its paths, on every
# ctest run. Where a variable named in REQUIRES is false (a header or package missing), the test
# reports itself skipped.
function(add_fuzz_regressions fuzzer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;REQUIRES")
  set(test ${fuzzer}_regressions)
  set(inputs ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_regressions/${fuzzer})
  foreach(requirement IN LISTS arg_REQUIRES)
    if(NOT ${requirement})
      add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo "SKIP: ${requirement} is not set")
      set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "^SKIP: ")
      return()
    endif()
  endforeach()
  add_executable(${test} ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/test_support/fuzz_replay.cpp)
  target_link_libraries(${test} PRIVATE ${arg_LIBRARIES})
  if(FUZZER_HEADER_DIR)
    target_include_directories(${test} SYSTEM PRIVATE ${FUZZER_HEADER_COPY})
  endif()
  add_test(NAME ${test} COMMAND ${test} ${inputs})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
