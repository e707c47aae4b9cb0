#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the CSV exports of perfiles.fods, the ten sample profiles as a spreadsheet,
# the way LibreOffice Calc saves them. Needs libreoffice-calc; the tests only read the
# committed exports.
#
#   perfiles_utf8_comas.csv             UTF-8, fields separated by ','
#   perfiles_windows1252_puntoycoma.csv Windows-1252, fields separated by ';'
#
# perfiles.fods itself was made once from the sample profile file:
#   soffice --headless --infilter=CSV:44,34,76,1 --convert-to fods resources/datos/usuarios.csv
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A profile of its own, so that no running LibreOffice or its settings get in the way.
perfil="-env:UserInstallation=file://$tmp/perfil"

exportar() { # filter options, output file
    soffice "$perfil" --headless --convert-to "csv:Text - txt - csv (StarCalc):$1" \
        --outdir "$tmp/$2.d" perfiles.fods >/dev/null
    mv "$tmp/$2.d/perfiles.csv" "$2"
}

# Options: field separator, text delimiter (34 = "), character set (76 = UTF-8,
# 1 = Windows-1252), first line.
exportar 44,34,76,1 perfiles_utf8_comas.csv
exportar 59,34,1,1 perfiles_windows1252_puntoycoma.csv
