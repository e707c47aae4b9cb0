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

// The colour emoji font the chat and the buttons draw emoji with.
QString familiaDeEmoji();

// Loads the colour emoji font from `archivo` (the zip's fonts\NotoColorEmoji.ttf) as a
// font of the program's own, drawn at any size, and makes it the first font that stands in
// for characters the interface's font lacks. False when the file gives no such font.
// For Windows, whose own emoji font Qt's FreeType engine draws in black and which Wine
// lists as a bitmap font of one size (128 px), in some starts not at all.
bool cargarFuenteDeEmoji(const QString &archivo);

#endif // ESCRITORIO_H
