# The layers are kept apart by CMake, by folder: a file under src/core/ includes only core/
# headers and the standard library, a file under src/link/ adds link/ headers, Qt Core and Qt
# SerialPort, a file under src/ui/ may include anything but the command-line tool, and a file
# under src/cli/ anything but the widget layer. Beside them, src/sheet/ (qz4t_sheet) lays out the
# configuration sheet with Qt Gui for both front ends: core/ and sheet/ headers, Qt Core and Qt
# Gui, no widget and no printer dialog. The libraries' links are checked the same way.
# Checked when the project is configured, so a dependency that crosses a layer fails the build
# before anything is compiled; an include added later is caught by the next build, which
# configures anew.

# qz4t_check_links(<target> ALLOWED <libraries...>)
#   Fails unless every library <target> links is in ALLOWED.
function(qz4t_check_links target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "ALLOWED")
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
        set(libraries "")
    endif()
    foreach(library IN LISTS libraries)
        if(NOT library IN_LIST ARG_ALLOWED)
            message(FATAL_ERROR "${target} may link only [${ARG_ALLOWED}], not ${library}")
        endif()
    endforeach()
endfunction()

# qz4t_check_folder(<folder> QUOTED <regex> [ANGLE_FORBIDDEN <regex>] [EXCEPT <sub-folder>])
#   Fails unless every `#include "..."` of every source under <folder> (but not under
#   <folder>/<sub-folder>) matches QUOTED, and no `#include <...>` matches ANGLE_FORBIDDEN.
function(qz4t_check_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "QUOTED;ANGLE_FORBIDDEN;EXCEPT" "")
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.cpp")
    foreach(file IN LISTS files)
        if(ARG_EXCEPT AND file MATCHES "^${folder}/${ARG_EXCEPT}/")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "\"([^\"]+)\"")
                set(header "${CMAKE_MATCH_1}")
                if(NOT header MATCHES "${ARG_QUOTED}")
                    message(FATAL_ERROR "${file} may not include \"${header}\"")
                endif()
            elseif(ARG_ANGLE_FORBIDDEN AND line MATCHES "<([^>]+)>")
                set(header "${CMAKE_MATCH_1}")
                if(header MATCHES "${ARG_ANGLE_FORBIDDEN}")
                    message(FATAL_ERROR "${file} may not include <${header}>")
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

# The sheet library (src/sheet) lays out and writes the configuration sheet with Qt Gui's text
# document and PDF writer: it may use Qt Core and Qt Gui, but no widget and no printer dialog
# (Qt Widgets, Qt PrintSupport), so that the command-line tool can link it.
set(QZ4T_SHEET_FORBIDDEN
    "^(QtWidgets|QtPrintSupport)|^Q(Widget|Dialog|Action|Menu|Label|PushButton|Application|Printer|PrintDialog)$")

# The printer and its dialogs (Qt PrintSupport), which only the printing module may use.
set(QZ4T_PRINTER_HEADERS "^(QtPrintSupport|QPrint|QAbstractPrint|QPageSetupDialog)")

# Widget and GUI headers, which neither the link layer nor the command-line tool may use.
set(QZ4T_WIDGET_HEADERS
    "^(QtWidgets|QtGui)|^Q(Widget|Dialog|Action|Menu|Label|PushButton|Application|GuiApplication|Color|Palette|Font|Pixmap|Icon|Image|Painter)$")
