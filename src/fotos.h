// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOTOS_H
#define FOTOS_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Decoding the profile photos: upright, no larger than the card can use, many at once.
// Plain functions on QImage, so they run on any thread and need no widgets.

// The photo box of the card, in pixels.
inline constexpr QSize cajaFoto(250, 250);

// The largest photo worth holding for a box of `caja` on a screen of `proporcionPixeles`
// device pixels per pixel: twice the box in device pixels, and never under 500 × 500, so
// the card's smooth reduction still has pixels to spare.
QSize limiteFoto(const QSize &caja, qreal proporcionPixeles);

// The limit for a box of `caja` on the primary screen as it is now.
QSize limiteFotoPantalla(const QSize &caja = cajaFoto);

// Decodes the photo at `ruta` (a file or a ":/" resource) with its Exif orientation
// applied. A photo with more pixels than the limit holds is decoded by the reader itself
// at the largest size that fits within the limit; a smaller one at its own size. A null
// image when it cannot be decoded.
QImage decodificarFoto(const QString &ruta, const QSize &limite);

// Called on the decoding caller's thread, first with `hechas` 0, then as the photos come
// in, in their order: `hechas` of `total` distinct photos are decoded. While it waits for
// them, the caller's thread goes on processing its events.
using AvanceFotos = std::function<void(int hechas, int total)>;

// Decodes every photo of `rutas` on the global thread pool and returns them in the same
// order: entry i is rutas[i]'s photo, null for an empty path or a photo that failed.
// Equal paths are decoded once and share one image.
QList<QImage> decodificarFotos(
    const QStringList &rutas, const QSize &limite, const AvanceFotos &alAvanzar = {});

#endif
