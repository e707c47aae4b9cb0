// SPDX-License-Identifier: GPL-3.0-or-later
#include "escritorio.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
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

QString familiaDeEmoji()
{
    return QStringLiteral("Noto Color Emoji");
}

bool cargarFuenteDeEmoji(const QString &archivo)
{
    const int id = QFontDatabase::addApplicationFont(archivo);
    if (!QFontDatabase::applicationFontFamilies(id).contains(familiaDeEmoji()))
        return false;
    // The family the interface is really drawn with, then the emoji: a family named but
    // missing (Wine has no "MS Shell Dlg 2") would hand the whole text to the emoji font,
    // whose spaces and digits are its own.
    QFont fuente = QGuiApplication::font();
    fuente.setFamilies({ QFontInfo(fuente).family(), familiaDeEmoji() });
    QGuiApplication::setFont(fuente);
    return true;
}
