// SPDX-License-Identifier: GPL-3.0-or-later
#include "campodemensaje.h"

#include <QMimeData>

CampoDeMensaje::CampoDeMensaje(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

bool CampoDeMensaje::canInsertFromMimeData(const QMimeData *origen) const
{
    // A drag or clipboard holding just an image has no text, so it is refused here before any
    // insertion is tried.
    return origen->hasText();
}

void CampoDeMensaje::insertFromMimeData(const QMimeData *origen)
{
    if (origen->hasText())
        insertPlainText(origen->text());
}
