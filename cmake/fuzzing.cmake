# add_fuzzer(name sources...): a libFuzzer program. The fuzz preset already
# instruments every object (fuzzer-no-link plus sanitizers); this adds the driver.
function(add_fuzzer name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
