# SPDX-License-Identifier: GPL-3.0-or-later
# What kerimba.exe needs beside it on a Windows machine, for a build made here with
# MinGW-w64: Qt 6.4 has no deploy tool for a Windows target on a Linux host, so the Qt
# libraries, the plug-ins the program loads and the MinGW runtime are installed by name.
# Included from cmake/instalacion.cmake.

install(FILES
    $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:Qt6::Concurrent> ${KERIMBA_DLLS_MINGW}
    DESTINATION ${KERIMBA_CARPETA_PROGRAMA})

# The Windows platform, its native style and every image format Qt was built with
# (the photos are JPEG; a profile file may name others).
set(complementos Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin)
get_target_property(complementos_gui Qt6::Gui QT_PLUGINS)
foreach(nombre IN LISTS complementos_gui)
    get_target_property(tipo Qt6::${nombre} QT_PLUGIN_TYPE)
    if(tipo STREQUAL "imageformats")
        list(APPEND complementos Qt6::${nombre})
    endif()
endforeach()
foreach(complemento IN LISTS complementos)
    get_target_property(tipo ${complemento} QT_PLUGIN_TYPE)
    install(FILES $<TARGET_FILE:${complemento}>
        DESTINATION ${KERIMBA_CARPETA_PROGRAMA}/${tipo})
endforeach()

# Qt reads qt.conf beside the executable: the font engine to use.
install(FILES resources/windows/qt.conf DESTINATION ${KERIMBA_CARPETA_PROGRAMA})

# The libraries come with their symbols, which a user does without. CPack strips what the
# project builds; these are stripped here when it asks for that too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KERIMBA_CARPETA_PROGRAMA}/*.dll\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${dlls} COMMAND_ERROR_IS_FATAL ANY)
    endif()")

# Qt's Spanish texts for its own buttons ("Aceptar", "Cancelar"): a .qm file is the same on
# every system, so the one Debian ships goes in, where the program looks beside itself.
find_file(KERIMBA_TRADUCCION_QT qtbase_es.qm PATHS /usr/share/qt6/translations
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KERIMBA_TRADUCCION_QT)
    install(FILES ${KERIMBA_TRADUCCION_QT} DESTINATION ${KERIMBA_CARPETA_PROGRAMA}/translations)
else()
    message(WARNING "qtbase_es.qm not found (qt6-translations-l10n): the zip's standard buttons will be in English")
endif()

# The colour emoji font, which the program loads from beside itself (src/escritorio.cpp):
# Windows' own one Qt's FreeType engine draws in black, and Wine's list of the Linux one is
# a bitmap font of one size. Debian's file, with its licence.
find_file(KERIMBA_FUENTE_EMOJI NotoColorEmoji.ttf PATHS /usr/share/fonts/truetype/noto
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KERIMBA_FUENTE_EMOJI)
    message(FATAL_ERROR "NotoColorEmoji.ttf not found (fonts-noto-color-emoji, scripts/deps)")
endif()
install(FILES ${KERIMBA_FUENTE_EMOJI} DESTINATION ${KERIMBA_CARPETA_PROGRAMA}/fonts)
install(FILES /usr/share/doc/fonts-noto-color-emoji/copyright
    DESTINATION ${KERIMBA_CARPETA_PROGRAMA}/fonts RENAME NotoColorEmoji-LICENCIA.txt)
