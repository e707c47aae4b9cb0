# SPDX-License-Identifier: GPL-3.0-or-later
# The folder the Windows zip holds, installed into a temporary prefix: the files a user
# needs are there, and every library that the program and its plug-ins load is either in
# the folder or part of Windows itself, so that kerimba.exe starts on a machine that has
# neither Qt nor MinGW.
#   cmake -DCONSTRUCCION=<build dir> -DOBJDUMP=<MinGW objdump> -P despliegue_windows.cmake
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
        styles/qwindowsvistastyle.dll imageformats/qjpeg.dll)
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
file(REMOVE_RECURSE "${destino}")
