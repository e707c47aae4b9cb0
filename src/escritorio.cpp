// SPDX-License-Identifier: GPL-3.0-or-later
#include "escritorio.h"

#include <QGuiApplication>

const QList<int> &ladosDelIcono()
{
    static const QList<int> lados { 16, 32, 48, 64, 128, 256 };
    return lados;
}

QIcon iconoDelPrograma()
{
    QIcon icono;
    for (const int lado : ladosDelIcono())
        icono.addFile(QStringLiteral(":/icono/kerimba-%1.png").arg(lado), QSize(lado, lado));
    return icono;
}

void presentarseAlEscritorio()
{
    QGuiApplication::setWindowIcon(iconoDelPrograma());
    // The menu entry's file name without ".desktop"; Wayland compositors find
    // the icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(KERIMBA_ID));
}
