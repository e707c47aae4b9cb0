// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAUSA_H
#define CAUSA_H

#include <QString>

// Why a file could not be read or written, in words the user reads on the second line of
// a box: "es un enlace simbólico", "el disco está lleno", ...
namespace Causa {
QString enlace();
QString noEsArchivo();
QString esCarpeta();
QString bloqueado();
QString discoLleno();
QString sinPermiso();
// The cause an errno value names; the system's own words for one not listed.
QString delSistema(int numero);
#ifdef Q_OS_WIN
// The cause a Windows error code names; `otra` for one not listed.
QString deWindows(unsigned long codigo, const QString &otra);
#endif
}

#endif
