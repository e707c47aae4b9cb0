# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DORIGEN=... -DDESTINO=... -P copiar_si_falta.cmake
# Puts the sample profile file in place without overwriting one the user edited.
if(NOT EXISTS "${DESTINO}")
    get_filename_component(carpeta "${DESTINO}" DIRECTORY)
    file(MAKE_DIRECTORY "${carpeta}")
    file(COPY_FILE "${ORIGEN}" "${DESTINO}")
endif()
