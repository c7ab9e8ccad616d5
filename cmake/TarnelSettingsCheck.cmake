# The forms the settings of the build must have. Included by src/contract;
# also runs on its own, as the tests use it:
#   cmake -DMAKERS_PAGE=.. -DBATCH_QUERY_HOST=.. -DSPONSOR_PAGE=.. -P TarnelSettingsCheck.cmake

function(tarnel_check_settings where)
    # A host name (letters, digits, dots and hyphens, not starting or ending
    # with a dot or hyphen) or an IPv4 address, with an optional port. Nothing
    # that would end the host in an address: no '/', '?', '#', '@', blank or quote.
    set(tarnel_host_form "[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?")
    cmake_parse_arguments(ARG "" "MAKERS_PAGE;BATCH_QUERY_HOST;SPONSOR_PAGE" "" ${ARGN})
    if(NOT "${ARG_MAKERS_PAGE}" MATCHES "^http://${tarnel_host_form}/$")
        message(FATAL_ERROR "${where}: the maker's page must be http:// + host + '/', got '${ARG_MAKERS_PAGE}'")
    endif()
    # Empty: the program's built-in service.
    if(NOT "${ARG_BATCH_QUERY_HOST}" STREQUAL "" AND NOT "${ARG_BATCH_QUERY_HOST}" MATCHES "^${tarnel_host_form}$")
        message(FATAL_ERROR "${where}: the batch-query host must be empty or a bare host name, got '${ARG_BATCH_QUERY_HOST}'")
    endif()
    if(NOT "${ARG_SPONSOR_PAGE}" MATCHES "^https?://[^\"\\\\ ]+$")
        message(FATAL_ERROR "${where}: the sponsor page must be an absolute http(s) address, got '${ARG_SPONSOR_PAGE}'")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tarnel_check_settings("settings"
        MAKERS_PAGE "${MAKERS_PAGE}"
        BATCH_QUERY_HOST "${BATCH_QUERY_HOST}"
        SPONSOR_PAGE "${SPONSOR_PAGE}")
endif()
