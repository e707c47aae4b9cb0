// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVOCHAT_H
#define ARCHIVOCHAT_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The conversation file on disk: read and appended to only when it is a regular file of
// its own (a symbolic link, a FIFO, a device or a directory in its place is refused),
// each append whole or not at all, and appends from two running programs one after the
// other.

// What the append needs of an open conversation file. The program's is the file itself;
// the fuzzer's holds the bytes in memory and can fail where it is told to.
class ArchivoAbierto
{
public:
    virtual ~ArchivoAbierto() = default;
    // The file's length, -1 when it cannot be known.
    virtual qint64 tamano() = 0;
    // The byte at `posicion`, or -1 when it cannot be read (a file we may only write).
    virtual int byteEn(qint64 posicion) = 0;
    // Writes at the end of the file; how many bytes went in, or -1 on an error.
    virtual qint64 escribir(const char *datos, qint64 cantidad) = 0;
    // Hands what was written to the system; false on an error.
    virtual bool volcar() = 0;
    virtual bool truncar(qint64 tamano) = 0;
};

// The append rule: a line end first when the file ends in a torn line (one without its
// line end, as a crash leaves it; only the LF when it was torn after the CR of a CR LF),
// then `linea`. On any error the file is truncated back
// to the length it had, so that a message reported as not saved never comes back.
bool agregarLinea(ArchivoAbierto &archivo, const QByteArray &linea);

// Appends `linea`, a whole stored line, to the conversation file at `ruta`, which is
// created when missing (on Unix readable and writable by the user alone, 0600). Under an
// exclusive lock of the file: another program appending at the same time waits for this
// line and then writes its own. False when nothing was saved, the file being as it was;
// then `causa`, when given, says why (Causa's words).
bool guardarEnArchivoConversacion(
    const QString &ruta, const QByteArray &linea, QString *causa = nullptr);

#ifndef Q_OS_WIN
// Takes the exclusive lock of the open file `descriptor`, waiting up to `milisegundos` for
// another program to let go of it; true too on a file system without locks.
bool tomarCerrojo(int descriptor, int milisegundos);
#endif

// The same append, without waiting for the lock: `ocupado` when another program holds
// it, nothing being written then; `causa` is told only on `fallido`.
enum class ResultadoDelIntento { guardado, ocupado, fallido };
ResultadoDelIntento intentarGuardarEnArchivoConversacion(
    const QString &ruta, const QByteArray &linea, QString *causa = nullptr);

// How long an append waits for another program to let go of the file before it gives up
// (3 s); tests shorten it.
void fijarEsperaDelCerrojo(int milisegundos);

// Opens the conversation file at `ruta` for reading into `archivo`, only when it is a
// regular file (never through a symbolic link, never a FIFO, device or directory).
bool abrirArchivoConversacion(QFile &archivo, const QString &ruta);

// Everything the conversation file at `ruta` holds; nothing when it is missing, cannot
// be read or is not a regular file.
std::optional<QByteArray> leerArchivoConversacion(const QString &ruta);

// The name under which a pair's conversation is kept: `nombre`, unless nothing bears it
// and the same name in decomposed Unicode form (as some systems and older copies of the
// file store accented letters) does.
QString ubicarArchivoConversacion(const QString &nombre);

#endif
