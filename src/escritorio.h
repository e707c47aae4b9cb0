// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ESCRITORIO_H
#define ESCRITORIO_H

#include <QIcon>
#include <QList>

// The sizes the program's icon is drawn at, in pixels, both compiled in and
// installed into the hicolor theme.
const QList<int> &ladosDelIcono();

// The program's icon at every one of those sizes, compiled in.
QIcon iconoDelPrograma();

// Gives every window the program's icon and tells the desktop which menu entry
// the windows belong to, so that a task bar shows the same icon.
void presentarseAlEscritorio();

#endif // ESCRITORIO_H
