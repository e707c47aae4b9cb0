// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOTOS_H
#define FOTOS_H

#include "miniaturas.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Decoding the profile photos: upright, no larger than the card can use, many at once.
// Plain functions on QImage, so they run on any thread and need no widgets.

// The photo box of the card, in pixels: the fixed size of labelImagen in
// forms/mainwindow.ui, which the window reads from its form. Here for what decodes a photo
// without a window; TestMainWindow::formularioTamanosYOrden holds the two equal.
inline constexpr QSize cajaFoto(250, 250);

// The largest photo worth holding for a box of `caja` on a screen of `proporcionPixeles`
// device pixels per pixel: twice the box in device pixels, and never under 500 × 500, so
// the card's smooth reduction still has pixels to spare.
QSize limiteFoto(const QSize &caja, qreal proporcionPixeles);

// The limit for a box of `caja` on the primary screen as it is now.
QSize limiteFotoPantalla(const QSize &caja = cajaFoto);

// Decodes the photo at `ruta` (a regular file or a ":/" resource) with its Exif orientation
// applied. A photo with more pixels than the limit holds is decoded by the reader itself
// at the largest size that fits within the limit; a smaller one at its own size. A null
// image when it cannot be decoded, or when `ruta` is no regular file (a FIFO or a device
// could block the reader for ever).
// `guardada`, when given, gets the size the file declares (before turning), invalid when
// it declares none.
QImage decodificarFoto(const QString &ruta, const QSize &limite, QSize *guardada = nullptr);

// A card's photo, as the shared thumbnail cache lets it come.
struct FotoCargada
{
    QImage foto; // null when the photo cannot be loaded
    bool desdeMiniatura = false; // read from a valid thumbnail instead of the photo
    // The thumbnail to write with guardarMiniatura, when the cache had none: the photo
    // file as it was when decoded, and the thumbnail's size.
    QImage miniaturaNueva;
    ArchivoFoto archivo;
    TamanoMiniatura tamano = TamanoMiniatura::MuyGrande;
};

// The photo at `ruta` for a box bounded by `limite` (limiteFoto: twice the box the screen
// shows). A resource, or a box larger than the largest thumbnail, is decoded as
// decodificarFoto does. For a file, a valid thumbnail of the size that holds the box
// serves instead of the photo: large (256 px) on an ordinary screen, x-large (512 px) on a
// denser one. Without one, a photo with more pixels than the bound is decoded straight at
// the thumbnail's size, which gives the thumbnail to write; a smaller photo comes whole
// and needs no thumbnail. The card holds the thumbnail itself (256 × 192 for a camera
// photo on an ordinary screen), so it is the same photo with the cache and without it.
// Once `dejada` is set, a photo file being read is read no further and a null photo comes
// back without a thumbnail: the decode of a card the user left ends early.
FotoCargada cargarFoto(
    const QString &ruta, const QSize &limite, const std::atomic_bool *dejada = nullptr);

// Writes the thumbnail that cargarFoto made, if any; false when the cache cannot take it
// (then it costs only speed). Apart from cargarFoto, so that the photo can be shown first.
bool guardarMiniatura(const FotoCargada &cargada);

#endif
