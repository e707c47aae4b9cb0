# SPDX-License-Identifier: GPL-3.0-or-later
# Installed layout and the Debian package. Included from the top CMakeLists.txt
# once the target kerimba exists.
#
# The program reads datos/usuarios.csv beside its real executable, so on Linux
# both live in a folder of their own and PATH gets a symbolic link to the
# executable: Qt takes the executable's folder from /proc/self/exe, which the
# link does not change. On Windows both stay in bin/, where Qt's deploy script
# puts the Qt libraries beside them; a Windows build made here goes into a folder of
# its own that the user unpacks from the zip and runs from, everything beside the
# executable.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(KERIMBA_CARPETA_PROGRAMA .)
elseif(WIN32 OR APPLE)
    set(KERIMBA_CARPETA_PROGRAMA ${CMAKE_INSTALL_BINDIR})
else()
    set(KERIMBA_CARPETA_PROGRAMA lib/kerimba)
endif()

# Everything the executable links is static or a system library.
set_target_properties(kerimba PROPERTIES INSTALL_RPATH "")
install(TARGETS kerimba
    RUNTIME DESTINATION ${KERIMBA_CARPETA_PROGRAMA}
    BUNDLE DESTINATION .)
install(FILES resources/datos/usuarios.csv DESTINATION ${KERIMBA_CARPETA_PROGRAMA}/datos)
if(WIN32 AND CMAKE_CROSSCOMPILING)
    install(FILES resources/imagenes/CREDITOS.md DESTINATION .)
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
    install(FILES resources/imagenes/CREDITOS.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(UNIX AND NOT APPLE)
    # A relative link made here and installed as it is, so that it stays right
    # under any prefix, DESTDIR and the package's staging folder.
    file(RELATIVE_PATH destino_enlace "/${CMAKE_INSTALL_BINDIR}"
         "/${KERIMBA_CARPETA_PROGRAMA}/kerimba")
    set(enlace "${CMAKE_CURRENT_BINARY_DIR}/lanzador/kerimba")
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/lanzador")
    file(CREATE_LINK "${destino_enlace}" "${enlace}" SYMBOLIC)
    install(FILES "${enlace}" DESTINATION ${CMAKE_INSTALL_BINDIR})

    # The package strips the program (CPACK_STRIP_FILES below, or cmake --install
    # --strip); strip keeps the compilers' .comment section, which Debian drops.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KERIMBA_CARPETA_PROGRAMA}/kerimba\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")

    # The menu entry, the AppStream metadata and the icon, all named after the id.
    install(FILES resources/${KERIMBA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES resources/${KERIMBA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(lado 16 32 48 64 128 256)
        install(FILES resources/icono/kerimba-${lado}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps
            RENAME ${KERIMBA_ID}.png)
    endforeach()
    install(FILES resources/icono/kerimba.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KERIMBA_ID}.svg)

    # The manual page and the changelog, compressed as Debian wants them.
    set(documentacion "${CMAKE_CURRENT_BINARY_DIR}/documentacion")
    file(MAKE_DIRECTORY "${documentacion}")
    function(kerimba_comprimir origen comprimido)
        add_custom_command(OUTPUT "${documentacion}/${comprimido}"
            COMMAND ${CMAKE_COMMAND} -DORIGEN=${CMAKE_CURRENT_SOURCE_DIR}/${origen}
                    -DDESTINO=${documentacion}/${comprimido}
                    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/comprimir.cmake
            DEPENDS ${origen} cmake/comprimir.cmake
            VERBATIM)
    endfunction()
    kerimba_comprimir(docs/kerimba.1 kerimba.1.gz)
    kerimba_comprimir(resources/debian/changelog changelog.gz)
    add_custom_target(kerimba_documentacion ALL
        DEPENDS "${documentacion}/kerimba.1.gz" "${documentacion}/changelog.gz")
    install(FILES "${documentacion}/kerimba.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES "${documentacion}/changelog.gz" resources/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # The one lintian tag the layout above earns on purpose, and why.
    install(FILES resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kerimba)
endif()

# Qt 6.4 knows FILENAME_VARIABLE only; later versions want OUTPUT_SCRIPT. The
# script is made on every platform so that a Linux configure checks the call,
# but only Windows runs it: elsewhere Qt 6.4 deploys nothing.
if(Qt6_VERSION VERSION_LESS 6.5)
    qt_generate_deploy_app_script(TARGET kerimba FILENAME_VARIABLE script_despliegue
        NO_UNSUPPORTED_PLATFORM_ERROR)
else()
    qt_generate_deploy_app_script(TARGET kerimba OUTPUT_SCRIPT script_despliegue
        NO_UNSUPPORTED_PLATFORM_ERROR)
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING)
    include(cmake/despliegue-windows.cmake)
elseif(WIN32)
    install(SCRIPT ${script_despliegue})
endif()

set(KERIMBA_MANTENEDOR "Kerimba developers <kerimba@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME kerimba)
set(CPACK_PACKAGE_VENDOR "Kerimba developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find other students of your university and chat")
set(CPACK_PACKAGE_CONTACT "${KERIMBA_MANTENEDOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KERIMBA_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kerimba shows the profiles of other students one at a time, with a photo,\n"
    "name, degree programme and interests, and two buttons to like or pass.\n"
    "Liking a student who has already liked you is a match; a match opens a\n"
    "chat whose messages are kept in a text file. Everything stays on the\n"
    "computer. The interface is in Spanish.")
# Qt's libraries, the JPEG image plug-in and the xcb platform plug-in come with
# what the executable links (libqt6gui6 holds both plug-ins on Debian 12).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the standard buttons) in Spanish, loaded at start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
# The Like and Dislike buttons carry emoji; without a colour emoji font they
# show empty boxes, but the program still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-color-emoji)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A Windows build made here is handed out as a zip (scripts/windows).
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "kerimba-${PROJECT_VERSION}-windows-x86_64")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()

include(CPack)
