# Fails when PROGRAM imports a DLL or function that ALLOWED does not list.
# ALLOWED holds "dll function" lines (DLL names in any case, # comments),
# each one checked to exist on Windows 7, and "!dll function reason" lines
# for functions that must never be imported (an export forwarded to a DLL
# that Windows looks for in the program's folder first). API sets
# (api-ms-win-*, ext-ms-win-*) never pass.
#   cmake -DOBJDUMP=... -DPROGRAM=... -DALLOWED=... -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
                OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()

file(STRINGS ${ALLOWED} allowed_lines)
set(allowed "")
set(denied "")
foreach(line IN LISTS allowed_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "^!([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND denied "${dll}!${CMAKE_MATCH_2}")
    set("reason_${dll}!${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}")
  elseif(line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND allowed "${dll}!${CMAKE_MATCH_2}")
  endif()
endforeach()

# The import tables: "DLL Name: X" followed by "vma hint name" rows.
string(REPLACE "\n" ";" dump_lines "${dump}")
set(dll "")
set(imports "")
set(dlls "")
set(bad "")
foreach(line IN LISTS dump_lines)
  if(line MATCHES "DLL Name: (.+)$")
    string(STRIP "${CMAKE_MATCH_1}" name)
    string(TOLOWER "${name}" dll)
    list(APPEND dlls "${dll}")
    if(dll MATCHES "^(api|ext)-ms-")
      list(APPEND bad "${dll} (an API set)")
    endif()
  elseif(dll AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@?$]*)")
    list(APPEND imports "${dll}!${CMAKE_MATCH_1}")
  elseif(dll AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+<none>[ \t]+([0-9a-fA-F]+)")
    list(APPEND imports "${dll}!#ordinal${CMAKE_MATCH_1}")
  endif()
endforeach()

if(NOT imports)
  message(FATAL_ERROR "no imports found in ${PROGRAM}: objdump's layout changed?")
endif()
list(REMOVE_DUPLICATES imports)
list(REMOVE_DUPLICATES dlls)
foreach(import IN LISTS imports)
  if(import IN_LIST denied)
    list(APPEND bad "${import} (${reason_${import}})")
  elseif(NOT import IN_LIST allowed)
    list(APPEND bad "${import}")
  endif()
endforeach()

list(LENGTH imports count)
string(REPLACE ";" " " dll_text "${dlls}")
message(STATUS "${PROGRAM}: ${count} functions from ${dll_text}")
if(bad)
  string(REPLACE ";" "\n  " bad_text "${bad}")
  message(FATAL_ERROR "imports not known to exist on Windows 7:\n  ${bad_text}\n"
                      "(check each against Windows 7 and add it to ${ALLOWED})")
endif()
