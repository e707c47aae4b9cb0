# SPDX-License-Identifier: GPL-3.0-or-later
# A Windows build made on Linux with MinGW-w64 (scripts/windows). Included from the top
# CMakeLists.txt before any target: the tests run under Wine, and the zip carries the
# compiler's runtime libraries, which a Windows machine does not have.

# The MinGW runtime libraries Kerimba and Qt link.
set(KERIMBA_DLLS_MINGW)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE ruta OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${ruta}" OR NOT EXISTS "${ruta}")
        message(FATAL_ERROR "The MinGW runtime library ${dll} is not where ${CMAKE_CXX_COMPILER} looks")
    endif()
    file(REAL_PATH "${ruta}" ruta)
    list(APPEND KERIMBA_DLLS_MINGW "${ruta}")
endforeach()

# ctest runs each test program under Wine, in a Wine prefix of the build tree, finding
# the Qt and MinGW libraries where they are (cmake/wine-prueba.sh.in).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KERIMBA_WINE wine)
    if(KERIMBA_WINE)
        set(rutas_dlls)
        get_target_property(qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
        get_filename_component(carpeta "${qt_core}" DIRECTORY)
        list(APPEND rutas_dlls "${carpeta}")
        foreach(dll IN LISTS KERIMBA_DLLS_MINGW)
            get_filename_component(carpeta "${dll}" DIRECTORY)
            list(APPEND rutas_dlls "${carpeta}")
        endforeach()
        list(REMOVE_DUPLICATES rutas_dlls)
        # Wine shows the Linux file system as drive Z:.
        list(TRANSFORM rutas_dlls PREPEND "Z:")
        list(JOIN rutas_dlls ";" KERIMBA_WINEPATH)
        string(REPLACE "/" "\\" KERIMBA_WINEPATH "${KERIMBA_WINEPATH}")
        set(KERIMBA_PREFIJO_WINE "${PROJECT_BINARY_DIR}/wine")
        configure_file(cmake/wine-prueba.sh.in wine-prueba.sh @ONLY
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                             WORLD_READ WORLD_EXECUTE)
        set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_BINARY_DIR}/wine-prueba.sh")
    endif()
endif()
