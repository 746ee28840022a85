# The three layers are kept apart by CMake: the pure core links nothing, the link library
# links Qt Core and Qt SerialPort only, and neither includes anything of a layer above it.
# Checked when the project is configured, so a dependency that crosses a layer fails the
# build before anything is compiled.

# qz4t_check_layer(<target> ALLOWED <libraries...> FORBIDDEN <include regex>)
#   Fails unless every library <target> links is in ALLOWED and none of its sources includes
#   a header whose name matches FORBIDDEN.
function(qz4t_check_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FORBIDDEN" "ALLOWED")
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
        set(libraries "")
    endif()
    foreach(library IN LISTS libraries)
        if(NOT library IN_LIST ARG_ALLOWED)
            message(FATAL_ERROR "${target} may link only [${ARG_ALLOWED}], not ${library}")
        endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${source_dir}/${source}")
        endif()
        # The source and the header beside it.
        get_filename_component(stem "${source}" NAME_WE)
        get_filename_component(dir "${source}" DIRECTORY)
        foreach(file "${source}" "${dir}/${stem}.h")
            if(EXISTS "${file}")
                # An include added later is caught by the next build, which configures anew.
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
                file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
                foreach(line IN LISTS includes)
                    if(line MATCHES "${ARG_FORBIDDEN}")
                        message(FATAL_ERROR "${file} belongs to ${target} and may not: ${line}")
                    endif()
                endforeach()
            endif()
        endforeach()
    endforeach()
endfunction()
