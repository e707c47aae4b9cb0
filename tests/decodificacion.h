// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DECODIFICACION_H
#define DECODIFICACION_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>

// Every photo of a list decoded at once, as the benchmark's naive start-up and its test
// do; the program itself decodes them one at a time as cards need them (AlmacenFotos).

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
