# Fails unless the text of the file PART stands, whole and unchanged, in the file WHOLE: a page that
# quotes a program's output stays what the program prints.
file(READ ${PART} part)
# An empty part stands in any page: it would pass without anything being quoted.
if(part STREQUAL "")
  message(FATAL_ERROR "${PART} is empty: nothing to look for in ${WHOLE}")
endif()
file(READ ${WHOLE} whole)
string(FIND "${whole}" "${part}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${WHOLE} does not quote ${PART} as it is:\n${part}")
endif()
