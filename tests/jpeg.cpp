// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

QByteArray jpeg(const QImage &imagen, int orientacion)
{
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "jpeg");
    escritor.setQuality(95);
    escritor.write(imagen);
    if (orientacion <= 0)
        return datos;
    // An APP1 segment right after the start-of-image marker: "Exif", then a big-endian
    // TIFF header whose one directory entry is Orientation (0x0112), a SHORT.
    const char tiff[] = { 'M', 'M', 0, 0x2A, 0, 0, 0, 8, // header
        0, 1, // one entry
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientacion), 0, 0, // tag
        0, 0, 0, 0 }; // no next IFD
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    const int largo = int(exif.size()) + 2;
    const QByteArray segmento
        = QByteArray("\xFF\xE1", 2) + char(largo >> 8) + char(largo & 0xFF) + exif;
    return datos.insert(2, segmento);
}
