// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MINIATURAS_H
#define MINIATURAS_H

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <optional>

// The thumbnail cache that the desktop shares (the Freedesktop Thumbnail Managing
// Standard): one PNG per photo file, named by the MD5 of the file's URI, carrying that
// URI and the file's modification time, so that a thumbnail made by any program serves
// us and ours serve it. Plain functions, no widgets.

// The thumbnail sizes: the longer side, in pixels, of the thumbnails of each folder.
enum class TamanoMiniatura { Grande = 256, MuyGrande = 512 };

// $XDG_CACHE_HOME/thumbnails/large or x-large (through QStandardPaths).
QString carpetaMiniaturas(TamanoMiniatura tamano);

// The smallest thumbnail size that holds a photo bounded by `limite` without losing
// pixels; none when the bound is larger than the largest thumbnail.
std::optional<TamanoMiniatura> tamanoMiniaturaPara(const QSize &limite);

// A photo file as the cache knows it.
struct ArchivoFoto
{
    QString ruta; // as given
    QByteArray uri; // file:// URI of its absolute canonical path, percent-encoded
    qint64 modificado = 0; // modification time, seconds since the epoch
};

// The regular file at `ruta` (a link to one counts): none for a missing file, a
// directory, a FIFO, a device or a socket, which are never opened as photos.
std::optional<ArchivoFoto> describirArchivoFoto(const QString &ruta);

// The thumbnail's file name for a file URI: the MD5 of the URI in lower-case hex, ".png".
QString nombreMiniatura(const QByteArray &uri);

// The text chunks (tEXt, and zTXt inflated) of a PNG file's bytes, key to value, as far
// as its first image data; empty for bytes that are not a PNG. A key given twice keeps
// its first value, the one conTextosPng puts right after the header.
QHash<QByteArray, QByteArray> textosPng(const QByteArray &png);

// `png` with a tEXt chunk for each key and value right after its header chunk; bytes
// that do not begin with a PNG header chunk are given back as they are.
QByteArray conTextosPng(const QByteArray &png, const QList<QPair<QByteArray, QByteArray>> &textos);

// The valid thumbnail of `foto` in the folder of `tamano`: a null image when there is
// none, when it cannot be decoded, or when its Thumb::URI or Thumb::MTime are not the
// photo's (a stale thumbnail of a photo changed since).
QImage leerMiniatura(const ArchivoFoto &foto, TamanoMiniatura tamano);

// The thumbnail of `foto` made from `imagen` (the upright photo, reduced to fit the size
// here when larger), written atomically with permissions 0600 in a folder made 0700 when
// missing, in place of any earlier one. False when it could not be written: the cache
// then only costs speed.
bool escribirMiniatura(const ArchivoFoto &foto, const QImage &imagen, TamanoMiniatura tamano);

// `imagen` reduced to fit within `caja` when it is larger on either side, else itself.
QImage reducidaA(const QImage &imagen, const QSize &caja);

#endif
