# wareroll's benchmark programs, included from wareroll/CMakeLists.txt so that they are built
# beside the programs that bench/wareroll.sh and bench/wareroll_core.sh run.

# bench/wareroll_core.sh: the core's parsing and report writing on large listings, natively.
if(NOT BUILD_FUZZERS)
  add_executable(wareroll_core_bench ${CMAKE_CURRENT_LIST_DIR}/wareroll_core_bench.cpp)
  target_link_libraries(wareroll_core_bench PRIVATE wareroll_core)
endif()

# bench/wareroll.sh: the baseline that only starts the fake listing programs and copies their
# output; it reads the pipe as the program does.
if(WIN32 AND BUILD_TESTING)
  add_executable(bench_passthrough ${CMAKE_CURRENT_LIST_DIR}/passthrough_win.cpp)
  target_link_libraries(bench_passthrough PRIVATE wareroll_child_run)
  target_link_options(bench_passthrough PRIVATE -municode)
endif()
