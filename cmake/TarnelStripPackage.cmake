# Run by CPack before it builds the package (CPACK_PRE_BUILD_SCRIPTS): strips
# the program as Debian's dh_strip does, with the .comment and .note sections
# that a plain strip keeps.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(
        COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
            "${program}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot strip ${program}")
    endif()
endforeach()
