# cmake -DPROGRAM=path/to/sealprint -DSHELL_NAME=bash -DOUTPUT=file -P write_completion.cmake
# Captures the program's completion script in a file, on every generator.
execute_process(COMMAND "${PROGRAM}" completion "${SHELL_NAME}"
                OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} completion ${SHELL_NAME} failed: ${status}")
endif()
