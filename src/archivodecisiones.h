// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVODECISIONES_H
#define ARCHIVODECISIONES_H

#include "decisiones.h"

#include <QList>
#include <QString>

#include <optional>

// The decisions file and its journal on disk (decisiones.h says what they hold): read,
// set aside when they cannot be read, a decision appended to the journal, the journal
// folded into the file. Each says why it failed, in Causa's words.
//
// Both are opened the safe way: never through a symbolic link, never a FIFO, a device or a
// folder, and never read past `limiteDecisiones` bytes. Every change takes an exclusive
// lock of the journal, so that two programs on the same data add their decisions one
// after the other and the file is folded by one at a time; what another program decided
// is never written over. Every write is checked to have reached the disk before it counts.
// A new data folder is made private (0700), new files too (0600).

inline constexpr qint64 limiteDecisiones = 64 * 1024 * 1024;

// Where the likes and matches are kept between runs, in the application's data folder;
// empty when there is no such folder.
QString rutaArchivoDecisiones();
// The journal beside the decisions file at `ruta`.
QString rutaDiarioDecisiones(const QString &ruta);

struct LecturaDecisiones
{
    // Nothing when the file or its journal is there but cannot be read (then `causa` says
    // why, and `ilegible` is the path of the one that cannot); no users when there is
    // neither.
    std::optional<QList<DecisionesDeUsuario>> usuarios;
    QString causa;
    QString ilegible;
};
// The decisions the file at `ruta` and its journal hold together.
LecturaDecisiones leerArchivoDecisiones(const QString &ruta);

// Renames the file at `ruta` to `ruta.apartado-<date>-<time>` (the date of Reloj), with a
// number after it when that name is taken; never deletes nor writes over it. The new
// path, or empty with the cause in `causa`.
QString apartarArchivoDecisiones(const QString &ruta, QString *causa = nullptr);

// Appends `lineas` (whole journal lines) to the journal of the decisions file at `ruta`,
// all or nothing, and waits until they are on the disk: its cost does not grow with what
// the file holds.
bool anotarDecisiones(const QString &ruta, const QByteArray &lineas, QString *causa = nullptr);

// Writes the decisions file at `ruta` whole with what it and its journal hold, and starts
// the journal again when no program added to it meanwhile. The heavy part is done without
// the lock, so that a decision taken meanwhile waits only for the short ones.
bool compactarDecisiones(const QString &ruta, QString *causa = nullptr);

// Writes the whole file as `usuarios`, whatever it and its journal held (through a
// temporary file, so that the file on disk is always the old one or the new one), its
// folder made when missing.
bool escribirArchivoDecisiones(
    const QString &ruta, const QList<DecisionesDeUsuario> &usuarios, QString *causa = nullptr);

#endif
