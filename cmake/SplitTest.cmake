# Run after a test program is built: asks it for its test functions and data rows
# (QtTest's -datatags) and writes one ctest entry per row into OUTPUT, so that ctest runs the
# rows side by side. Arguments: TEST_BINARY, TEST_NAME, OUTPUT, HOME (the folder under which
# each row gets its own settings and data folders), SLOW (the functions whose rows are the
# longest: they are started first).
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${TEST_BINARY}" -datatags
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_BINARY} -datatags failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" slow "${SLOW}")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[A-Za-z0-9_]+ ([A-Za-z0-9_]+)( (.*))?$")
        continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(tag "${CMAKE_MATCH_3}")
    if(tag STREQUAL "")
        set(selector "${function}")
    else()
        set(selector "${function}:${tag}")
    endif()
    # ctest starts the costliest entries first; its record of past run times cannot hold a
    # name with a blank, so the entry's name has none (the row is selected by its own tag).
    set(cost 20)
    list(FIND slow "${function}" found)
    if(NOT found EQUAL -1)
        set(cost 80)
    endif()
    string(REPLACE " " "_" entry "${TEST_NAME}:${selector}")
    math(EXPR index "${index} + 1")
    set(home "${HOME}/${index}")
    string(APPEND entries
        "add_test([==[${entry}]==] [==[${TEST_BINARY}]==] [==[${selector}]==])\n"
        "set_tests_properties([==[${entry}]==] PROPERTIES TIMEOUT 300 COST ${cost} ENVIRONMENT "
        "[==[QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data]==])\n")
endforeach()
if(index EQUAL 0)
    message(FATAL_ERROR "${TEST_BINARY} -datatags listed no test")
endif()
file(WRITE "${OUTPUT}" "${entries}")
