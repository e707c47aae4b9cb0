// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AVISO_H
#define AVISO_H

#include <QString>

// Tells the desktop that a message arrived from `nombre`, through the freedesktop
// notification service on the session bus; nothing where there is none. Returns at once:
// the call is not waited for.
void avisarDeMensaje(const QString &nombre, const QString &texto);

// The summary and body of that notice.
QString tituloDelAviso(const QString &nombre);
QString cuerpoDelAviso(const QString &texto);

#endif
