# Builds the Debian package of the build tree and runs lintian on it: no error and no warning.
# The texts the modem's messages must keep as they are ("succesfully", "lenght") are the only
# findings let through. Skipped where lintian is not installed.
# cmake -DBUILD_DIR=... -DOUT=... -P CheckPackage.cmake
find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(STATUS "lintian not found: the package is not checked")
    return()
endif()
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB package "${OUT}/*.deb")
if(NOT result EQUAL 0 OR NOT package)
    message(FATAL_ERROR "cpack: ${result} ${out}")
endif()
execute_process(COMMAND "${LINTIAN}" --no-cfg "${package}" RESULT_VARIABLE result
                OUTPUT_VARIABLE findings ERROR_QUIET)
string(REPLACE "\n" ";" findings "${findings}")
set(reported "")
foreach(finding IN LISTS findings)
    if(finding MATCHES "^[EW]: "
       AND NOT finding MATCHES "spelling-error-in-[a-z-]+ (succesfully|lenght) ")
        string(APPEND reported "${finding}\n")
    endif()
endforeach()
if(NOT reported STREQUAL "")
    message(FATAL_ERROR "lintian:\n${reported}")
endif()
