# Runs DUMP as it is and with PERTURBED_TRIG preloaded, then requires the two outputs to agree on every
# "arith" line and to differ somewhere: the perturbation must have reached the library.
execute_process(COMMAND ${DUMP} OUTPUT_FILE ${WORK}/dump.txt RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DUMP} exited with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${PERTURBED_TRIG} ${DUMP}
                OUTPUT_FILE ${WORK}/dump_perturbed_trig.txt RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${DUMP} with perturbed sine and cosine exited with ${result}")
endif()
execute_process(COMMAND ${COMPARE} --trig-free ${WORK}/dump.txt ${WORK}/dump_perturbed_trig.txt RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a value marked arith changed with the sine and cosine")
endif()
execute_process(COMMAND ${COMPARE} ${WORK}/dump.txt ${WORK}/dump_perturbed_trig.txt OUTPUT_QUIET RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "no value changed with the sine and cosine: the perturbation did not reach the library")
endif()
