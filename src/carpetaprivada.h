// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CARPETAPRIVADA_H
#define CARPETAPRIVADA_H

#include <QString>

// Makes the folder at `ruta`, and each missing folder above it, readable and writable by
// the user alone (0700, as the freedesktop base directory rules ask of a data folder),
// whatever the umask lets through. A folder that exists is left as it is. True when the
// folder is there afterwards.
bool crearCarpetaPrivada(const QString &ruta);

#endif
