# Runs qm318-codepage-table (through EMULATOR when there is one) to write ACTUAL and compares it
# with EXPECTED byte for byte; on a difference it prints the first differing lines and fails.
#
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DEXPECTED=... -DACTUAL=... -P compare_codepage_table.cmake

foreach(name PROGRAM EXPECTED ACTUAL)
    if(NOT ${name})
        message(FATAL_ERROR "${name} is not set")
    endif()
endforeach()
if(NOT EXISTS "${EXPECTED}")
    message(FATAL_ERROR "no expected table at ${EXPECTED}")
endif()

# The program is handed a name in its working folder: a Windows program run by an emulator reads
# a relative name the same way, whatever drive the emulator maps the folder onto.
get_filename_component(folder "${ACTUAL}" DIRECTORY)
get_filename_component(name "${ACTUAL}" NAME)
file(REMOVE "${ACTUAL}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${name}"
                WORKING_DIRECTORY "${folder}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
if(NOT EXISTS "${ACTUAL}")
    message(FATAL_ERROR "${PROGRAM} wrote no ${ACTUAL}")
endif()

file(STRINGS "${EXPECTED}" expectedLines)
list(LENGTH expectedLines expectedCount)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}" "${ACTUAL}"
                RESULT_VARIABLE different)
if(NOT different)
    message(STATUS "${expectedCount} lines, identical to ${EXPECTED}")
    return()
endif()

file(STRINGS "${ACTUAL}" actualLines)
list(LENGTH actualLines actualCount)
set(shown 0)
set(differing 0)
set(number 0)
foreach(expected actual IN ZIP_LISTS expectedLines actualLines)
    math(EXPR number "${number} + 1")
    if(NOT expected STREQUAL actual)
        math(EXPR differing "${differing} + 1")
        if(shown LESS 10)
            message("line ${number}\n  expected: ${expected}\n  actual:   ${actual}")
            math(EXPR shown "${shown} + 1")
        endif()
    endif()
endforeach()
if(differing EQUAL 0)
    message("every line reads the same: the files differ in line ends or bytes the lines hide")
endif()
message(FATAL_ERROR "${ACTUAL} differs from ${EXPECTED}: ${differing} of ${expectedCount} lines "
                    "(${actualCount} lines written)")
