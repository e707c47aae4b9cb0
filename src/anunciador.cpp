// SPDX-License-Identifier: GPL-3.0-or-later
#include "anunciador.h"

#include <QAccessibleWidget>

namespace {
QAccessibleInterface *interfazDeAnunciador(const QString &clase, QObject *objeto)
{
    if (clase == QLatin1String("Anunciador") && objeto->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(objeto), QAccessible::Notification);
    // Null passes every other object on to Qt's remaining factories.
    return nullptr;
}
}

Anunciador::Anunciador(QWidget *ventana)
    : QWidget(ventana)
{
    // The static's initialiser runs once per process: the first instance installs the factory for
    // all later ones.
    static const bool instalada = [] {
        QAccessible::installFactory(interfazDeAnunciador);
        return true;
    }();
    Q_UNUSED(instalada);
    setObjectName(QStringLiteral("anunciador"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, 1);
    // Explicitly hidden, a child stays so when its window is shown, until anunciar has a text.
    hide();
}

// Shown anew with each text, so that even the same words are said again.
void Anunciador::anunciar(const QString &texto)
{
    hide();
    // Set while hidden, so that show() already finds the new name.
    setAccessibleName(texto);
    show();
}
