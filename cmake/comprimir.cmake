# SPDX-License-Identifier: GPL-3.0-or-later
# Compresses ORIGEN into DESTINO as Debian wants its documentation: gzip at the
# highest level, with neither the file's name nor its time inside, so that two
# builds give the same bytes. Run with cmake -DORIGEN=... -DDESTINO=... -P.
execute_process(COMMAND gzip -9nc
    INPUT_FILE "${ORIGEN}" OUTPUT_FILE "${DESTINO}"
    COMMAND_ERROR_IS_FATAL ANY)
