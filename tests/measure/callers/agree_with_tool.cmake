# Writes a CSV capture with a header to WORK, runs `TOOL sine` and `TOOL stats` on it with --json
# --exact and each of CALLERS with the same options (through EMULATOR, when given), and fails unless
# every member the tool prints is a caller's too with the same value: hexadecimal numbers compared
# by their value, whatever digits a C runtime's %a writes for it, the rest as text. The tool's
# words for people (the window's, the reference's, the power basis' and the fit method's names) are its own.

cmake_policy(VERSION 3.21)

# An off-bin tone with an offset and a small third harmonic, to six decimals.
set(volts
    0.050000 0.408014 0.654110 0.739971 0.660355 0.419860 0.064332 -0.295999 -0.547633 -0.639735 -0.566365
    -0.331533 0.021343 0.383820 0.640922 0.739265 0.672140 0.443028 0.092968 -0.271481 -0.533980 -0.638559
    -0.577681 -0.354341 -0.007256 0.358989 0.626806 0.737619 0.682986 0.465468 0.121515 -0.246347 -0.519402
    -0.636442 -0.588055 -0.376405 -0.035737 0.333562 0.611769 0.735031 0.692889 0.487149 0.149916 -0.220639
    -0.503908 -0.633384 -0.597486 -0.397696 -0.064044 0.307583 0.595821 0.731501 0.701848 0.508043 0.178114
    -0.194400 -0.487509 -0.629383 -0.605973 -0.418186 -0.092119 0.281097 0.578974 0.727028)
set(capture ${WORK}/callers_tone.csv)
set(text "time,volts\n")
set(k 0)
foreach(value IN LISTS volts)
  string(APPEND text "${k},${value}\n")
  math(EXPR k "${k} + 1")
endforeach()
file(WRITE ${capture} "${text}")

set(words window db_reference power_basis model method)

# A hexadecimal float as one text for its value: its odd integer mantissa and the power of two.
function(exact_value text out)
  if(NOT text MATCHES "^(-?)0[xX]([0-9a-fA-F])\\.?([0-9a-fA-F]*)[pP]\\+?(-?[0-9]+)$")
    set(${out} "${text}" PARENT_SCOPE)
    return()
  endif()
  set(sign "${CMAKE_MATCH_1}")
  set(lead "${CMAKE_MATCH_2}")
  set(exponent "${CMAKE_MATCH_4}")
  string(REGEX REPLACE "0+$" "" fraction "${CMAKE_MATCH_3}")
  string(LENGTH "${fraction}" digits)
  math(EXPR mantissa "0x${lead}${fraction}")
  math(EXPR exponent "${exponent} - 4 * ${digits}")
  if(mantissa EQUAL 0)
    set(${out} "${sign}0" PARENT_SCOPE)
    return()
  endif()
  math(EXPR odd "${mantissa} % 2")
  while(odd EQUAL 0)
    math(EXPR mantissa "${mantissa} >> 1")
    math(EXPR exponent "${exponent} + 1")
    math(EXPR odd "${mantissa} % 2")
  endwhile()
  set(${out} "${sign}${mantissa}p${exponent}" PARENT_SCOPE)
endfunction()

# The member or element at the path ARGN of the tool's JSON and of the caller's, and all below it.
function(agree label tool caller)
  string(JSON type TYPE "${tool}" ${ARGN})
  string(JSON mine ERROR_VARIABLE missing TYPE "${caller}" ${ARGN})
  if(missing)
    message(FATAL_ERROR "${label}: the caller prints no ${ARGN}")
  endif()
  if(NOT mine STREQUAL type)
    message(FATAL_ERROR "${label}: ${ARGN} is a ${mine}, the tool's a ${type}")
  endif()
  string(JSON length ERROR_VARIABLE scalar LENGTH "${tool}" ${ARGN})
  if(type STREQUAL "OBJECT")
    string(JSON theirs LENGTH "${caller}" ${ARGN})
    set(shared 0)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${tool}" ${ARGN} ${i})
      if(name IN_LIST words)
        continue()
      endif()
      agree("${label}" "${tool}" "${caller}" ${ARGN} ${name})
      math(EXPR shared "${shared} + 1")
    endforeach()
    if(NOT theirs EQUAL shared)
      message(FATAL_ERROR "${label}: the caller prints ${theirs} members at '${ARGN}', the tool ${shared}")
    endif()
  elseif(type STREQUAL "ARRAY")
    string(JSON theirs LENGTH "${caller}" ${ARGN})
    if(NOT theirs EQUAL length)
      message(FATAL_ERROR "${label}: ${ARGN} has ${theirs} elements, the tool's ${length}")
    endif()
    if(length GREATER 0)
      math(EXPR last "${length} - 1")
      foreach(i RANGE ${last})
        agree("${label}" "${tool}" "${caller}" ${ARGN} ${i})
      endforeach()
    endif()
  else()
    string(JSON expected GET "${tool}" ${ARGN})
    string(JSON actual GET "${caller}" ${ARGN})
    exact_value("${expected}" expected_value)
    exact_value("${actual}" actual_value)
    if(NOT actual_value STREQUAL expected_value)
      message(FATAL_ERROR "${label}: ${ARGN} is ${actual}, the tool's ${expected}")
    endif()
  endif()
endfunction()

function(run out)
  execute_process(COMMAND ${EMULATOR} ${ARGN} OUTPUT_VARIABLE printed ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} exited with ${result}: ${errors}")
  endif()
  set(${out} "${printed}" PARENT_SCOPE)
endfunction()

# 64 samples put the tone at bin 5, inside the seven-term window's DC lobe: the four-term window.
set(runs "sine|--column|volts|--harmonics|3|--rate|1000|--window|blackman-harris-4" "sine|--column|volts|--window|hanning"
         "sine|--column|volts|--method|fit|--rate|1000" "stats|--column|volts|--bins|20"
         "spectrum|--column|volts|--window|blackman-harris-7|--peaks|2|--full-scale|0.75"
         "sine|--column|volts|--window|hanning|--full-scale|0.75" "sine|--column|volts|--method|fit|--full-scale|0.75")
foreach(arguments IN LISTS runs)
  string(REPLACE "|" ";" arguments "${arguments}")
  run(printed ${TOOL} ${arguments} --json --exact ${capture})
  # The tool's figures must be there to compare: a caller that printed nothing would agree with none.
  string(JSON samples GET "${printed}" samples)
  if(NOT samples EQUAL 64)
    message(FATAL_ERROR "the tool's ${arguments} read ${samples} samples, not 64")
  endif()
  foreach(caller IN LISTS CALLERS)
    run(theirs ${caller} ${arguments} ${capture})
    get_filename_component(name ${caller} NAME_WE)
    agree("${name} ${arguments}" "${printed}" "${theirs}")
  endforeach()
endforeach()
