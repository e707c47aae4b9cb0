// SPDX-License-Identifier: GPL-3.0-or-later
// The chat's transcript: its copies without break points.
#include "transcripciondechat.h"

#include "transcripcion.h"

#include <QMimeData>
#include <QTextDocumentFragment>

QMimeData *TranscripcionDeChat::createMimeDataFromSelection() const
{
    const QTextDocumentFragment seleccion = textCursor().selection();
    auto *datos = new QMimeData;
    datos->setText(textoCopiado(seleccion.toPlainText()));
    datos->setHtml(textoCopiado(seleccion.toHtml()));
    return datos;
}
