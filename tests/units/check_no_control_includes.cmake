# The units sit below player control: no file of theirs includes control's
# headers (what the units ask of player control goes through the units
# services, units/units_services.h).
#   cmake -DUNITS_DIR=<src/units> -P check_no_control_includes.cmake
# Fails naming every file and line that does.
if(NOT IS_DIRECTORY "${UNITS_DIR}")
  message(FATAL_ERROR "UNITS_DIR \"${UNITS_DIR}\" is no folder")
endif()
file(GLOB_RECURSE files "${UNITS_DIR}/*.h" "${UNITS_DIR}/*.cpp" "${UNITS_DIR}/*.c")
if(NOT files)
  message(FATAL_ERROR "no sources below ${UNITS_DIR}")
endif()
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]control/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${UNITS_DIR}" "${file}")
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the units include player control's headers:${found}")
endif()
