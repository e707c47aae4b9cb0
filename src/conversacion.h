// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONVERSACION_H
#define CONVERSACION_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct FilaPerfil;

// The conversation file of a pair: one message per line, "MARK|time|text",
// where the text may itself hold "|" or line breaks.

// One stored message. `hora` is invalid when the line's time stamp is not one.
struct MensajeGuardado
{
    bool esPropio = false;
    QDateTime hora;
    QString texto;
};

// A student's part of a conversation file name: the name in composed Unicode form (NFC,
// so that an accented letter typed either way gives one file), lower-cased, with spaces,
// slashes, backslashes and every character that Linux or Windows cannot hold in a file
// name (NUL and the other control characters, <>:"|?*, a lone UTF-16 surrogate) turned
// into "_": the file always stays in the working directory and can be created on both.
QString claveNombre(const QString &nombre);

// "chat_<smaller key>_<greater key>.txt": the same file whichever of the two students is
// the own user. A name longer than file systems hold (255 bytes of UTF-8, which also keeps
// it within Windows' 255 UTF-16 units) keeps the start of each key and ends in a hash of
// both, "chat_<key>_<key>_<16 hex digits>.txt".
QString nombreArchivoConversacion(const QString &clavePropia, const QString &claveOtra);

// The file of two students known by their names alone.
QString nombreArchivoChat(const QString &nombrePropio, const QString &nombreOtro);

// The conversation key of every profile of a profile file, in row order. The first
// profile with a given claveNombre keeps it; a later one with the same (a namesake) gets
// it followed by "-" and 8 hex digits of a hash of its degree, age and photo, so that
// each student has a conversation of their own and keeps it while the file keeps them.
QStringList clavesConversacion(const QList<FilaPerfil> &filas);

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
