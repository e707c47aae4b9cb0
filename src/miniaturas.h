// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MINIATURAS_H
#define MINIATURAS_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The thumbnail cache that the desktop shares (the Freedesktop Thumbnail Managing
// Standard): one PNG per photo file, named by the MD5 of the file's URI, carrying that
// URI and the file's modification time, so that a thumbnail made by any program serves
// us and ours serve it. Plain functions, no widgets.

// The thumbnail sizes: the longer side, in pixels, of the thumbnails of each folder.
enum class TamanoMiniatura { Grande = 256, MuyGrande = 512 };

// $XDG_CACHE_HOME/thumbnails/large or x-large (through QStandardPaths).
QString carpetaMiniaturas(TamanoMiniatura tamano);

// The smallest thumbnail size whose longer side holds the longer side of a box of `caja`
// device pixels, the most the screen shows of the photo; none when the box is larger than
// the largest thumbnail.
std::optional<TamanoMiniatura> tamanoMiniaturaPara(const QSize &caja);

// The file URI of the absolute path `ruta` as GLib's g_filename_to_uri writes it, which
// GIO and the desktop's thumbnailers name thumbnails by: "file://", then the path's bytes
// with all but letters, digits, "/" and -_.!~*'()&=+$,:@ percent-encoded (upper-case hex).
// On Windows the bytes are UTF-8, a backslash is a "/" and a drive path is file:///C:/...
QByteArray uriDeArchivo(const QString &ruta);

// A photo file as the cache knows it.
struct ArchivoFoto
{
    QString ruta; // as given
    // uriDeArchivo of its absolute path with "." and ".." taken out but links kept, as
    // GIO names a file reached through a linked folder
    QByteArray uri;
    qint64 modificado = 0; // modification time of the file it is, seconds since the epoch
};

// The regular file at `ruta` (a link to one counts): none for a missing file, a
// directory, a FIFO, a device or a socket, which are never opened as photos.
std::optional<ArchivoFoto> describirArchivoFoto(const QString &ruta);

// Whether a Thumb::MTime value names the modification time `segundos`: whole seconds, or
// whole seconds with a fraction, as some thumbnailers write it.
bool mtimeCoincide(const QByteArray &valor, qint64 segundos);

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
// none, when it cannot be decoded, when its Thumb::URI or Thumb::MTime are not the
// photo's (a stale thumbnail of a photo changed since), or when it is not a thumbnail of
// that folder (its longer side past the folder's size, or under half of it). Only a
// regular file of the user's is read, never through a link, and no more of it than the
// largest thumbnail can take. One of ours that was last used a day ago or more is marked
// used now (Reloj), for borrarMiniaturasSinUso.
QImage leerMiniatura(const ArchivoFoto &foto, TamanoMiniatura tamano);

// The thumbnail of `foto` made from `imagen` (the upright photo, reduced to fit the size
// here when larger), written atomically with permissions 0600 in place of any earlier
// one (a link, FIFO or device in its place is removed, never written through). The
// folders are made 0700 when missing and tightened to 0700 when others could write them;
// one that is a link or not the user's is refused. False when it could not be written
// whole (a full disk leaves the earlier file, or none): the cache then only costs speed.
bool escribirMiniatura(const ArchivoFoto &foto, const QImage &imagen, TamanoMiniatura tamano);

// The folders of both thumbnail sizes (carpetaMiniaturas).
QStringList carpetasMiniaturas();

// Removes from `carpetas` the thumbnails this program wrote that were not used since
// `antesDe`; other programs' thumbnails stay whatever their age. How many went.
int borrarMiniaturasSinUso(const QStringList &carpetas, const QDateTime &antesDe);

// `imagen` reduced to fit within `caja` when it is larger on either side, else itself.
QImage reducidaA(const QImage &imagen, const QSize &caja);

#endif
