// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LISTAACCESIBLE_H
#define LISTAACCESIBLE_H

#include <functional>

class QListWidget;

// A list whose entries a screen reader can open: each entry is a list item whose action,
// "Press", does what `abrir` does with its row (what Enter and a click do), where Qt's own
// entries offer only to select or unselect. Called before the list is shown.
void abrirEntradasConSuAccion(QListWidget *lista, std::function<void(int fila)> abrir);

#endif
