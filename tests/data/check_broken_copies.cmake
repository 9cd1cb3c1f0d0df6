# Requires the data-driven suite SUITE to fail wherever the NIST data it reads is not all there. SUITE
# reads the data folder that TOLVUXU_NIST_DATA_DIR names; below WORK this script makes copies of the
# sets SETS of DATA (names without ".dat", separated by commas), broken three ways: a set missing, a set empty,
# a set without its last line. The tests of SUITE that FILTER selects are run:
#   - against a faithful copy, together: they must pass, so that the copies are read at all;
#   - against each broken copy of a single set, together: they must fail, naming that set's file;
#   - against copies with every set broken, one test at a time: each must fail on its own.
# EMULATOR, when given, runs SUITE.
foreach(variable SUITE DATA WORK SETS FILTER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} not given")
  endif()
endforeach()

# Runs the selected tests of SUITE against FOLDER; `outcome` receives 0 for success, `output` the text.
function(run_suite folder filter outcome output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TOLVUXU_NIST_DATA_DIR=${folder} ${EMULATOR} ${SUITE}
                          --gtest_filter=${filter}
                  RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${outcome} ${result} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# Fills FOLDER with the sets, each as it is except BROKEN (a name, or "*" for every set) broken as HOW.
function(make_copy folder broken how)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(set IN LISTS SETS)
    set(source ${DATA}/${set}.dat)
    set(target ${folder}/${set}.dat)
    if(NOT broken STREQUAL set AND NOT broken STREQUAL "*")
      file(COPY_FILE ${source} ${target})
    elseif(how STREQUAL "empty")
      file(WRITE ${target} "")
    elseif(how STREQUAL "short")
      file(READ ${source} text)
      string(REGEX REPLACE "[^\n]*\n$" "" text "${text}")
      file(WRITE ${target} "${text}")
    endif()
  endforeach()
endfunction()

string(REPLACE "," ";" SETS "${SETS}")
set(failures "")

make_copy(${WORK}/faithful "" "")
run_suite(${WORK}/faithful "${FILTER}" outcome output)
if(NOT outcome EQUAL 0)
  message(FATAL_ERROR "${SUITE} fails on a faithful copy of the data:\n${output}")
endif()

foreach(how missing empty short)
  foreach(set IN LISTS SETS)
    make_copy(${WORK}/${how} ${set} ${how})
    run_suite(${WORK}/${how} "${FILTER}" outcome output)
    if(outcome EQUAL 0)
      list(APPEND failures "passed with ${set}.dat ${how}")
    elseif(NOT output MATCHES "${set}\\.dat")
      list(APPEND failures "failed with ${set}.dat ${how}, but without naming it")
    endif()
  endforeach()
endforeach()

execute_process(COMMAND ${EMULATOR} ${SUITE} --gtest_list_tests --gtest_filter=${FILTER} OUTPUT_VARIABLE listing
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SUITE} cannot list its tests")
endif()
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(tests "")
foreach(line IN LISTS listing)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(group ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)")
    list(APPEND tests ${group}.${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT tests)
  message(FATAL_ERROR "${FILTER} selects no test of ${SUITE}")
endif()
foreach(how missing empty short)
  make_copy(${WORK}/${how} "*" ${how})
  foreach(test IN LISTS tests)
    run_suite(${WORK}/${how} ${test} outcome output)
    if(outcome EQUAL 0)
      list(APPEND failures "${test} passed with every set ${how}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${SUITE} passed without its evidence:\n  ${text}")
endif()
list(LENGTH tests count)
message(STATUS "${SUITE}: ${count} tests fail on each missing, empty or short data set, and pass on a faithful copy")
