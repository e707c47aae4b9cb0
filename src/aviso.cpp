// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notice of a message that arrived.
#include "aviso.h"

#include "transcripcion.h"

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#endif

namespace {
// A notice shows a few lines: a long message is cut, its whole text is in the chat.
constexpr qsizetype largoDelCuerpo = 200;
}

QString tituloDelAviso(const QString &nombre)
{
    return QStringLiteral("Mensaje de ") + textoEnUnaLinea(nombre);
}

// The body keeps the message's lines, and is escaped: servers that read markup in it would
// otherwise take the other's "<b>" or "<img>" for theirs.
QString cuerpoDelAviso(const QString &texto)
{
    QString cuerpo = texto;
    cuerpo.replace(QChar::LineSeparator, u'\n');
    if (cuerpo.size() > largoDelCuerpo)
        cuerpo = cuerpo.first(largoDelCuerpo) + QStringLiteral("…");
    return cuerpo.toHtmlEscaped();
}

void avisarDeMensaje(const QString &nombre, const QString &texto)
{
#ifndef Q_OS_WIN
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage llamada
        = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    llamada << QStringLiteral("Kerimba") << uint(0) << QStringLiteral("kerimba")
            << tituloDelAviso(nombre) << cuerpoDelAviso(texto) << QStringList()
            << QVariantMap { { QStringLiteral("category"), QStringLiteral("im.received") } }
            << int(-1);
    bus.asyncCall(llamada);
#else
    Q_UNUSED(nombre);
    Q_UNUSED(texto);
#endif
}
