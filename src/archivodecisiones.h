// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVODECISIONES_H
#define ARCHIVODECISIONES_H

#include "decisiones.h"

#include <QList>
#include <QString>

#include <optional>

// The decisions file on disk (decisiones.h says what it holds): read, set aside when it
// cannot be read, written whole. Each says why it failed, in Causa's words.

// Where the likes and matches are kept between runs, in the application's data folder;
// empty when there is no such folder.
QString rutaArchivoDecisiones();

struct LecturaDecisiones
{
    // Nothing when the file is there but cannot be read as one (then `causa` says why);
    // no users when there is no file at all.
    std::optional<QList<DecisionesDeUsuario>> usuarios;
    QString causa;
};
LecturaDecisiones leerArchivoDecisiones(const QString &ruta);

// Renames the file at `ruta` to `ruta.apartado-<date>-<time>` (the date of Reloj), with a
// number after it when that name is taken; never deletes nor writes over it. The new
// path, or empty with the cause in `causa`.
QString apartarArchivoDecisiones(const QString &ruta, QString *causa = nullptr);

// Writes the whole file through a temporary one (QSaveFile), so that the file on disk is
// always the old one or the new one, its folder made when missing.
bool escribirArchivoDecisiones(
    const QString &ruta, const QList<DecisionesDeUsuario> &usuarios, QString *causa = nullptr);

#endif
