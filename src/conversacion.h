// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONVERSACION_H
#define CONVERSACION_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The conversation file of a pair: one message per line, "MARK|time|text",
// where the text may itself hold "|" or line breaks.

// One stored message. `hora` is invalid when the line's time stamp is not one.
struct MensajeGuardado
{
    bool esPropio = false;
    QDateTime hora;
    QString texto;
};

// A student's part of a conversation file name: the name lower-cased, with
// spaces, slashes, backslashes and NUL characters turned into "_", so the file
// always stays in the working directory and can be created.
QString claveNombre(const QString &nombre);

// "chat_<smaller key>_<greater key>.txt": the same file whichever of the two
// students is the own user.
QString nombreArchivoChat(const QString &nombrePropio, const QString &nombreOtro);

// The line stored for one message, line end included.
QString lineaConversacion(bool esPropio, const QDateTime &hora, const QString &texto);

// Every message of a conversation file, in file order. A line is split at its
// first two "|" only; a line with fewer continues the text of the message
// before it (a message written over several lines) and is dropped when no
// message came before it.
QList<MensajeGuardado> leerConversacion(const QByteArray &contenido);

// A conversation file read as leerConversacion reads it, but that only finds where each
// message lies: a long history opens at once, and the messages are made when asked for.
class Conversacion
{
public:
    Conversacion() = default;
    explicit Conversacion(const QByteArray &contenido);

    qsizetype cantidad() const { return m_inicios.size(); }
    // The messages from `desde` up to, not including, `hasta`, in file order.
    QList<MensajeGuardado> mensajes(qsizetype desde, qsizetype hasta) const;

private:
    QString m_texto;
    QList<qsizetype> m_inicios; // where each message's first line starts in m_texto
    qsizetype m_fin = 0; // where the last message ends
};

#endif
