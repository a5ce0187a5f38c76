# Writes UnitsDemo's animation alias table (C++ source) from the soldiers'
# shared alias list, at build time:
#   cmake -DSHARED_LIST=<soldier_aliases.txt> -DOUTPUT=<file.inc> -P make_aliases.cmake
file(STRINGS ${SHARED_LIST} lines REGEX "^[A-Z]")
set(out "// Made from ${SHARED_LIST}; do not edit.\n")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Z0-9_]+)[ \t]+([^ \t]+)" match "${line}")
  if(NOT match)
    message(FATAL_ERROR "${SHARED_LIST}: cannot read \"${line}\"")
  endif()
  string(APPEND out "    {\"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"},\n")
endforeach()
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL out)
  file(WRITE ${OUTPUT} "${out}")
endif()
