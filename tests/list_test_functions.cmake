# Run after each build of a Qt Test split by function (tarnel_add_test's
# EACH_FUNCTION): asks the built test for its functions (-functions) and writes
# one CTest test for each, <test>.<function>, into OUTPUT, which CTest reads
# when it runs. A function added to the file is a test as soon as it is built.
#
# cmake -D TEST=<name> -D PROGRAM=<built test> [-D SESSION=<x11-session>]
#       -D TIMEOUT=<seconds> -D LABEL=<label> -D WORKING_DIRECTORY=<folder>
#       -D OUTPUT=<file> -P list_test_functions.cmake

# Listing needs no display; the widget tests still make their application.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" -functions
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST}: '${PROGRAM} -functions' failed (${result}):\n${errors}")
endif()

set(command "[==[${PROGRAM}]==]")
if(SESSION)
    set(command "[==[${SESSION}]==] ${command}")
endif()
set(tests "")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        message(FATAL_ERROR "${TEST}: '${line}' is not a test function")
    endif()
    set(function ${CMAKE_MATCH_1})
    string(APPEND tests
        "add_test([==[${TEST}.${function}]==] ${command} ${function})\n"
        "set_tests_properties([==[${TEST}.${function}]==] PROPERTIES TIMEOUT ${TIMEOUT}"
        " LABELS ${LABEL} WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n")
endforeach()
if(tests STREQUAL "")
    message(FATAL_ERROR "${TEST}: no test functions")
endif()
file(WRITE "${OUTPUT}" "${tests}")
