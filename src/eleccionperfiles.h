// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ELECCIONPERFILES_H
#define ELECCIONPERFILES_H

#include <QString>
#include <QStringList>

// Which profile file a start reads: the one named on the command line (Qt's own options
// already taken out by the application); else the one last chosen in the program; else
// the empty string, which stands for the sample beside the executable.
QString perfilesDelArranque(const QStringList &argumentos);

// The profile file last chosen through "Abrir perfiles…", kept in the settings of the
// application's config folder; empty when none, or after going back to the sample.
QString perfilesRecordados();
void recordarPerfiles(const QString &ruta);

#endif
