// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef JPEG_H
#define JPEG_H

#include <QByteArray>

class QImage;

// `imagen` as a JPEG file's bytes. With `orientacion` from 1 to 8 the file carries an Exif
// orientation tag of that value, as a phone writes one for a photo taken sideways.
QByteArray jpeg(const QImage &imagen, int orientacion = 0);

#endif
