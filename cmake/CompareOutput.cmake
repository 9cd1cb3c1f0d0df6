# Runs PROGRAM with the list ARGUMENTS (through EMULATOR, when given) and fails unless its standard
# output equals the file EXPECTED and it exits with 0. Line ends are compared as "\n", whatever the program's C runtime writes.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENTS} OUTPUT_VARIABLE actual RESULT_VARIABLE result)
file(READ ${EXPECTED} expected)
# An empty file would pass a program that prints nothing.
if(expected STREQUAL "")
  message(FATAL_ERROR "${EXPECTED} is empty: no output to compare with")
endif()
string(REPLACE "\r\n" "\n" actual "${actual}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "Output of ${PROGRAM} differs from ${EXPECTED}:\n--- expected\n${expected}--- actual\n${actual}")
endif()
