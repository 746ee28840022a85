# Installs the build tree into a fresh prefix and checks what the desktop needs of it: the
# programs (the simulator outside the search path), a valid desktop entry, the ".rmn" file
# type, the icon, valid AppStream data, the manual pages, the bash completion and the manual.
# cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path
        bin/qz4t
        bin/qz4t-cli
        libexec/qz4t/qz4t-sim
        share/applications/qz4t.desktop
        share/man/man1/qz4t.1.gz
        share/man/man1/qz4t-cli.1.gz
        share/man/man1/qz4t-sim.1.gz
        share/bash-completion/completions/qz4t-cli
        share/doc/qz4t/changelog.gz
        share/icons/hicolor/scalable/apps/qz4t.svg
        share/mime/packages/qz4t.xml
        share/qz4t/manual/index.html
        share/qz4t/manual/messages.html
        share/qz4t/manual/images/basic.png
        share/doc/qz4t/copyright)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
if(EXISTS "${PREFIX}/bin/qz4t-sim")
    message(FATAL_ERROR "the simulator, a test tool, is installed among the programs")
endif()
if(EXISTS "${PREFIX}/share/qz4t/manual/screenshots.cpp")
    message(FATAL_ERROR "the manual's picture tool is installed with it")
endif()

# The manual's pages link only to files that are installed with them.
file(GLOB pages "${PREFIX}/share/qz4t/manual/*.html")
foreach(page ${pages})
    file(READ "${page}" html)
    string(REGEX MATCHALL "(href|src)=\"[^\"#:]+" links "${html}")
    foreach(link ${links})
        string(REGEX REPLACE "^(href|src)=\"" "" target "${link}")
        if(NOT EXISTS "${PREFIX}/share/qz4t/manual/${target}")
            get_filename_component(name "${page}" NAME)
            message(FATAL_ERROR "${name} links to ${target}, which is not installed")
        endif()
    endforeach()
endforeach()

# The desktop entry starts the installed program with the file it is given, for the file type.
file(READ "${PREFIX}/share/applications/qz4t.desktop" entry)
foreach(line "Exec=qz4t %f" "Icon=qz4t" "MimeType=application/x-qz4t-configuration;"
        "Categories=Qt;Network;HamRadio;")
    string(FIND "${entry}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/qz4t.desktop"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${out}")
    endif()
else()
    message(STATUS "desktop-file-validate not found: the entry is not validated")
endif()

# The AppStream data: one file, valid, naming the desktop entry and a screenshot.
file(GLOB metainfo "${PREFIX}/share/metainfo/*.metainfo.xml")
list(LENGTH metainfo count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "AppStream data installed: ${metainfo}")
endif()
file(READ "${metainfo}" xml)
if(NOT xml MATCHES "<launchable type=\"desktop-id\">qz4t.desktop</launchable>"
   OR NOT xml MATCHES "<screenshot type=\"default\">")
    message(FATAL_ERROR "the AppStream data lacks its launchable or its screenshot")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR out MATCHES "(^|\n)[EWIP]: ")
        message(FATAL_ERROR "appstreamcli validate: ${out}")
    endif()
else()
    message(STATUS "appstreamcli not found: the AppStream data is not validated")
endif()

# The file type compiles into a MIME database with its glob and its magic.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_DATA_DIRS=${PREFIX}/share"
                            "${UPDATE_MIME_DATABASE}" "${PREFIX}/share/mime"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "")
        message(FATAL_ERROR "update-mime-database: ${out}")
    endif()
    file(READ "${PREFIX}/share/mime/globs2" globs)
    string(FIND "${globs}" "application/x-qz4t-configuration:*.rmn" at)
    if(at LESS 0)
        message(FATAL_ERROR "no *.rmn glob in the MIME database:\n${globs}")
    endif()
    file(READ "${PREFIX}/share/mime/magic" magic HEX)
    string(FIND "${magic}" "724d6e466f526d4174" at) # rMnFoRmAt
    if(at LESS 0)
        message(FATAL_ERROR "no rMnFoRmAt magic in the MIME database")
    endif()
else()
    file(READ "${PREFIX}/share/mime/packages/qz4t.xml" xml)
    if(NOT xml MATCHES "pattern=\"\\*\\.rmn\"" OR NOT xml MATCHES "value=\"rMnFoRmAt\"")
        message(FATAL_ERROR "the file type lacks its glob or its magic")
    endif()
endif()

# The installed program finds its manual where it looks for it, relative to its own folder.
file(STRINGS "${BUILD_DIR}/src/generated/Version.h" line REGEX "kRelativeDataDir")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" relative "${line}")
if(NOT EXISTS "${PREFIX}/bin/${relative}/manual/index.html")
    message(FATAL_ERROR "the program looks for its manual in bin/${relative}/manual")
endif()

# ... and its printing module (File > Print...) where it loads it from.
file(STRINGS "${BUILD_DIR}/src/generated/Version.h" line REGEX "kRelativePrintModuleDir")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" relative "${line}")
if(NOT EXISTS "${PREFIX}/bin/${relative}/libqz4t-print.so")
    message(FATAL_ERROR "the program looks for its printing module in bin/${relative}")
endif()

# The installed program runs.
execute_process(COMMAND "${PREFIX}/bin/qz4t" --version RESULT_VARIABLE result
                OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out MATCHES "^qz4t [0-9]+\\.[0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "installed qz4t --version: ${result} ${out}")
endif()
