# Fails unless the list of free functions in the guide (docs/api.md) names
# every function that physics/api.h declares, and nothing else.
#   cmake -DHEADER=physics/api.h -DLIST=docs/api.md -P check_api_list.cmake
file(STRINGS ${HEADER} declarations REGEX "^[A-Za-z].*\\(")
set(declared "")
foreach(line IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)\\(" name "${line}")
  list(APPEND declared ${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES declared)
if(NOT declared)
  message(FATAL_ERROR "no function declarations found in ${HEADER}")
endif()

# The guide lists each group's functions on one line: `A`, `B`, `C`
file(STRINGS ${LIST} groups REGEX "^`[A-Za-z0-9_]+`(, `[A-Za-z0-9_]+`)*$")
set(listed "")
foreach(line IN LISTS groups)
  string(REGEX MATCHALL "[A-Za-z0-9_]+" names "${line}")
  list(APPEND listed ${names})
endforeach()

set(missing ${declared})
list(REMOVE_ITEM missing ${listed})
set(unknown ${listed})
list(REMOVE_ITEM unknown ${declared})
if(missing OR unknown)
  message(FATAL_ERROR "${LIST} and ${HEADER} disagree.\n"
                      "Declared but not listed: ${missing}\n"
                      "Listed but not declared: ${unknown}")
endif()
list(LENGTH declared count)
message(STATUS "the guide lists all ${count} free functions")
