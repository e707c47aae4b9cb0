// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONVERSACION_H
#define CONVERSACION_H

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

struct FilaPerfil;

// The conversation file of a pair: one message per line, "MARK|time|text", where the
// text may itself hold "|". A line break inside the text is stored as U+2028 LINE
// SEPARATOR, so a message is always one line; files written before that continue a
// message over the following lines, and read as they always have.

// One stored message. `hora` is invalid when the line's time stamp is not one.
struct MensajeGuardado
{
    bool esPropio = false;
    QDateTime hora;
    QString texto;
};

// A student's part of a conversation file name: the name without its bidirectional controls
// (U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069) and line and paragraph separators
// (U+2028, U+2029), in composed Unicode form (NFC, so that an accented letter typed either
// way gives one file), lower-cased, with spaces, slashes, backslashes and every character
// that Linux or Windows cannot hold in a file name (NUL and the other control characters,
// <>:"|?*, a lone UTF-16 surrogate) turned into "_": the file always stays in the working
// directory, can be created on both, and its name reads as the student's.
QString claveNombre(const QString &nombre);

// "chat_<smaller key>_<greater key>.txt": the same file whichever of the two students is
// the own user. A name longer than file systems hold (255 bytes of UTF-8, which also keeps
// it within Windows' 255 UTF-16 units) keeps the start of each key and ends in a hash of
// both, "chat_<key>_<key>_<16 hex digits>.txt".
QString nombreArchivoConversacion(const QString &clavePropia, const QString &claveOtra);

// The longest start of `texto` that fits in `bytes` bytes of UTF-8, no character split.
QString inicioQueCabe(const QString &texto, qsizetype bytes);

// The file of two students known by their names alone: each name stands for its key
// (claveNombre), as when no profile file tells namesakes apart.
QString nombreArchivoPorNombres(const QString &nombrePropio, const QString &nombreOtro);

// The conversation key of every profile of a profile file, in row order. The first
// profile with a given claveNombre keeps it; a later one with the same (a namesake) gets
// it followed by "-" and 8 hex digits of a hash of its degree, age and photo, so that
// each student has a conversation of their own and keeps it while the file keeps them.
QStringList clavesConversacion(const QList<FilaPerfil> &filas);

// The text with every line break (CR LF, CR, LF, U+2028, U+2029) a line feed: how a
// stored message's text reads back.
QString textoConSaltosUnificados(const QString &texto);

// The line stored for one message, line end included; the text's line breaks are U+2028.
QString lineaConversacion(bool esPropio, const QDateTime &hora, const QString &texto);

// The most of a message's text, in bytes, that is read and shown. A longer message (a paste gone
// wrong, a hostile file) is kept whole in its file but reads as a line saying so followed by
// its beginning: laying out a paragraph costs in proportion to its length, and a reader
// must not hold a line of hundreds of megabytes.
constexpr qsizetype largoMaximoMensaje = 1024 * 1024;
// How much of such a message's text is shown: as much as a paragraph lays out at once.
constexpr qsizetype largoMostradoDeMensajeLargo = 64 * 1024;

// "mensaje demasiado largo (N MB): se muestra el principio", for a message of `bytes` bytes.
QString avisoDeMensajeLargo(qint64 bytes);

// Every message of a conversation file, in file order. A line ends in LF, CR LF or a CR
// alone. A line is split at its first two "|" only; a line with fewer continues the text of
// the message before it (a message written over several lines, as older files hold them)
// and is dropped when no message came before it. U+2028 in the text is a line feed.
QList<MensajeGuardado> leerConversacion(const QByteArray &contenido);

// One message from its bytes: its first line ("MARK|time|text") and any lines that
// continue it, without the line end that closes it. `largo` is the message's whole length
// when `bytes` holds only its beginning; a text longer than largoMaximoMensaje is cut.
MensajeGuardado mensajeDeBytes(QByteArrayView bytes, qint64 largo = -1);

// A whole conversation file, with where each message lies, read as leerConversacion reads it.
class Conversacion
{
public:
    Conversacion() = default;
    explicit Conversacion(const QByteArray &contenido);

    qsizetype cantidad() const { return m_inicios.size(); }
    // The messages from `desde` up to, not including, `hasta`, in file order.
    QList<MensajeGuardado> mensajes(qsizetype desde, qsizetype hasta) const;

private:
    QByteArray m_contenido;
    QList<qsizetype> m_inicios; // where each message's first line starts
    QList<qsizetype> m_fines; // and where it ends
};

// A stored message and where its bytes lie in the file: from `inicio` up to, not including,
// `fin`, the line end that closes it not counted.
struct MensajeEnArchivo
{
    MensajeGuardado mensaje;
    qint64 inicio = 0;
    qint64 fin = 0;
};

// A conversation file read by position, from its end a page at a time or forwards from
// a message, as leerConversacion would read it: only the bytes of the messages asked for
// are kept, and of a message longer than largoMaximoMensaje only its beginning, so what
// it holds does not grow with the file. The file's length when the reader is made is its
// end; what is appended later is not read. The device must be open, seekable, and
// outlive the reader.
class LectorDesdeElFinal
{
public:
    explicit LectorDesdeElFinal(QIODevice *archivo);

    // The up to `cantidad` messages just before those already read, in file order.
    QList<MensajeGuardado> anteriores(qsizetype cantidad);
    QList<MensajeEnArchivo> anterioresConPosicion(qsizetype cantidad);
    // Every message before the reading position has been read (or the file holds none).
    bool alPrincipio() const { return m_alPrincipio; }
    // Reading from the end goes on from just before the message that starts at `inicio`;
    // past finDelArchivo(), from the file's end again.
    void leerAntesDe(qint64 inicio);
    // The up to `cantidad` messages whose first lines start at `inicio` (a line's start)
    // or after it, in file order. The reading from the end does not move.
    QList<MensajeEnArchivo> desde(qint64 inicio, qsizetype cantidad);
    // Where the file's last message ends: the end of what is read.
    qint64 finDelArchivo() const { return m_final; }

private:
    bool cargarTramo(qint64 desde, qint64 hasta);
    char byteEn(qint64 posicion);
    qint64 finDeLaLineaAnterior(qint64 linea);
    qint64 inicioDeLinea(qint64 fin);
    qint64 finDeLinea(qint64 inicio);
    qint64 lineaSiguiente(qint64 finLinea);
    bool empiezaMensajeEn(qint64 inicio, qint64 fin);
    qint64 finDelMensaje(qint64 inicio);
    MensajeEnArchivo leer(qint64 inicio, qint64 fin);
    qint64 buscarPrimeraLinea();

    QIODevice *m_archivo;
    qint64 m_tamano = 0; // the file's length when the reader was made
    qint64 m_final = 0; // where the last message ends: its line end is not part of it
    qint64 m_finNoLeido = 0; // where the messages not read from the end yet end
    qint64 m_primeraLinea = -1; // the last unread message's start, found, not yet read
    bool m_alPrincipio = false;
    // The last stretch of the file read, from m_inicioTramo on.
    QByteArray m_tramo;
    qint64 m_inicioTramo = 0;
};

#endif
