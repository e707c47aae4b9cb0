# SPDX-License-Identifier: GPL-3.0-or-later
# The folder the Windows zip holds, installed into a temporary prefix: the files a user
# needs are there, and every library that the program and its plug-ins load is either in
# the folder or part of Windows itself, so that kerimba.exe starts on a machine that has
# neither Qt nor MinGW; and kerimba.exe carries the icon, version and manifest Explorer and
# Windows read.
#   cmake -DCONSTRUCCION=<build dir> -DOBJDUMP=<MinGW objdump> -DWRESTOOL=<wrestool>
#         -DICOTOOL=<icotool> -DVERSION=<x.y.z> -P despliegue_windows.cmake
cmake_minimum_required(VERSION 3.21)

set(destino "${CONSTRUCCION}/prueba-despliegue")
file(REMOVE_RECURSE "${destino}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${CONSTRUCCION}" --prefix "${destino}"
    RESULT_VARIABLE estado OUTPUT_QUIET ERROR_VARIABLE errores)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${errores}")
endif()

foreach(archivo kerimba.exe datos/usuarios.csv qt.conf CREDITOS.md LICENSE.txt
        Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll
        styles/qwindowsvistastyle.dll imageformats/qjpeg.dll translations/qtbase_es.qm
        fonts/NotoColorEmoji.ttf fonts/NotoColorEmoji-LICENCIA.txt)
    if(NOT EXISTS "${destino}/${archivo}")
        message(SEND_ERROR "missing from the folder: ${archivo}")
    endif()
endforeach()

file(READ "${destino}/qt.conf" configuracion)
if(NOT configuracion MATCHES "WindowsArguments *= *fontengine=freetype")
    message(SEND_ERROR "qt.conf does not choose the FreeType font engine:\n${configuracion}")
endif()

# Libraries every Windows has, as the Qt and MinGW libraries import them.
set(de_windows advapi32 authz comdlg32 d3d9 d3d11 dwmapi dxgi gdi32 imm32 kernel32 mpr msvcrt
    netapi32 ole32 oleaut32 shcore shell32 shlwapi user32 userenv uxtheme version winmm
    ws2_32 wtsapi32)
list(TRANSFORM de_windows APPEND .dll)

# Windows looks for a library beside the executable; a plug-in's libraries are found there
# too, since the executable loaded it.
file(GLOB en_la_carpeta RELATIVE "${destino}" "${destino}/*.dll")
string(TOLOWER "${en_la_carpeta}" en_la_carpeta)
file(GLOB_RECURSE binarios "${destino}/*.exe" "${destino}/*.dll")
foreach(binario IN LISTS binarios)
    execute_process(COMMAND "${OBJDUMP}" -p "${binario}" OUTPUT_VARIABLE cabeceras
        RESULT_VARIABLE estado)
    if(NOT estado EQUAL 0)
        message(SEND_ERROR "${OBJDUMP} cannot read ${binario}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" importadas "${cabeceras}")
    foreach(linea IN LISTS importadas)
        string(REGEX REPLACE "DLL Name: " "" nombre "${linea}")
        string(TOLOWER "${nombre}" nombre)
        if(NOT nombre IN_LIST en_la_carpeta AND NOT nombre IN_LIST de_windows
           AND NOT nombre MATCHES "^api-ms-win-")
            file(RELATIVE_PATH quien "${destino}" "${binario}")
            message(SEND_ERROR "${quien} needs ${nombre}, which is neither in the folder nor part of Windows")
        endif()
    endforeach()
endforeach()

# The resources of the executable: the icon at every size, the version and the manifest.
set(exe "${destino}/kerimba.exe")
execute_process(COMMAND "${WRESTOOL}" -x -t 14 -o "${destino}/icono.ico" "${exe}"
    RESULT_VARIABLE estado)
execute_process(COMMAND "${ICOTOOL}" -l "${destino}/icono.ico" OUTPUT_VARIABLE iconos)
string(REGEX MATCHALL "--width=[0-9]+" anchos "${iconos}")
if(NOT estado EQUAL 0 OR NOT anchos STREQUAL "--width=16;--width=32;--width=48;--width=64;--width=128;--width=256")
    message(SEND_ERROR "kerimba.exe's icon is not at 16 to 256 px: ${iconos}")
endif()

execute_process(COMMAND "${WRESTOOL}" -x --raw -t 16 -o "${destino}/version.bin" "${exe}")
if(EXISTS "${destino}/version.bin")
    file(STRINGS "${destino}/version.bin" textos ENCODING UTF-16LE)
endif()
foreach(esperado "ProductName" "Kerimba" "ProductVersion" "FileVersion" "${VERSION}"
        "LegalCopyright" "GPL-3.0-or-later")
    if(NOT esperado IN_LIST textos)
        message(SEND_ERROR "kerimba.exe's version information lacks \"${esperado}\": ${textos}")
    endif()
endforeach()

execute_process(COMMAND "${WRESTOOL}" -x --raw -t 24 -n 1 "${exe}" OUTPUT_VARIABLE manifiesto)
foreach(esperado "<dpiAwareness[^>]*>PerMonitorV2" "<dpiAware[^>]*>true/pm"
        "<activeCodePage[^>]*>UTF-8<"
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"")
    if(NOT manifiesto MATCHES "${esperado}")
        message(SEND_ERROR "kerimba.exe's manifest lacks ${esperado}:\n${manifiesto}")
    endif()
endforeach()
file(REMOVE_RECURSE "${destino}")
