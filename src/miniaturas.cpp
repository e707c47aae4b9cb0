// SPDX-License-Identifier: GPL-3.0-or-later
#include "miniaturas.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>

#include <zlib.h>

namespace {
const QByteArray firmaPng("\x89PNG\r\n\x1a\n", 8);
// A thumbnail's text is a URI and a number; anything longer is not one of ours to read.
constexpr qsizetype textoMaximo = 64 * 1024;

QByteArray inflar(const QByteArray &datos)
{
    z_stream flujo {};
    if (inflateInit(&flujo) != Z_OK)
        return {};
    QByteArray salida(textoMaximo, Qt::Uninitialized);
    flujo.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(datos.constData()));
    flujo.avail_in = uInt(datos.size());
    flujo.next_out = reinterpret_cast<Bytef *>(salida.data());
    flujo.avail_out = uInt(salida.size());
    const int resultado = inflate(&flujo, Z_FINISH);
    const qsizetype escritos = salida.size() - flujo.avail_out;
    inflateEnd(&flujo);
    return resultado == Z_STREAM_END ? salida.left(escritos) : QByteArray();
}

QByteArray trozoPng(const QByteArray &tipo, const QByteArray &datos)
{
    QByteArray trozo(4, Qt::Uninitialized);
    qToBigEndian(quint32(datos.size()), trozo.data());
    const QByteArray cuerpo = tipo + datos;
    trozo += cuerpo;
    const uLong crc = crc32(crc32(0, nullptr, 0),
        reinterpret_cast<const Bytef *>(cuerpo.constData()), uInt(cuerpo.size()));
    QByteArray cola(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc), cola.data());
    return trozo + cola;
}

// Makes each missing folder of `ruta` with permissions 0700.
bool crearCarpeta(const QString &ruta)
{
    if (QFileInfo(ruta).isDir())
        return true;
    const QString padre = QFileInfo(ruta).path();
    if (padre == ruta || !crearCarpeta(padre))
        return false;
    return QDir().mkdir(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || QFileInfo(ruta).isDir();
}
}

QString carpetaMiniaturas(TamanoMiniatura tamano)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails/")
        + (tamano == TamanoMiniatura::Grande ? QStringLiteral("large") : QStringLiteral("x-large"));
}

std::optional<TamanoMiniatura> tamanoMiniaturaPara(const QSize &limite)
{
    const int lado = qMax(limite.width(), limite.height());
    for (TamanoMiniatura tamano : { TamanoMiniatura::Grande, TamanoMiniatura::MuyGrande }) {
        if (lado <= int(tamano))
            return tamano;
    }
    return std::nullopt;
}

std::optional<ArchivoFoto> describirArchivoFoto(const QString &ruta)
{
    if (ruta.isEmpty() || ruta.startsWith(u':'))
        return std::nullopt;
    const QFileInfo info(ruta);
    if (!info.isFile())
        return std::nullopt;
    const QString canonica = info.canonicalFilePath();
    if (canonica.isEmpty())
        return std::nullopt;
    return ArchivoFoto { ruta, QUrl::fromLocalFile(canonica).toEncoded(),
        info.lastModified().toSecsSinceEpoch() };
}

QString nombreMiniatura(const QByteArray &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QHash<QByteArray, QByteArray> textosPng(const QByteArray &png)
{
    QHash<QByteArray, QByteArray> textos;
    if (!png.startsWith(firmaPng))
        return textos;
    qsizetype pos = firmaPng.size();
    while (pos + 12 <= png.size()) {
        const quint32 largo = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray tipo = png.mid(pos + 4, 4);
        if (largo > quint32(png.size() - pos - 12) || tipo == "IDAT" || tipo == "IEND")
            break;
        const QByteArray datos = png.mid(pos + 8, largo);
        const qsizetype nul = datos.indexOf('\0');
        const QByteArray clave = datos.left(qMax<qsizetype>(nul, 0));
        if (nul > 0 && tipo == "tEXt" && !textos.contains(clave)) {
            textos.insert(clave, datos.mid(nul + 1));
        } else if (nul > 0 && tipo == "zTXt" && datos.size() > nul + 1 && datos.at(nul + 1) == 0
            && !textos.contains(clave)) {
            const QByteArray texto = inflar(datos.mid(nul + 2));
            if (!texto.isNull())
                textos.insert(clave, texto);
        }
        pos += 12 + qsizetype(largo);
    }
    return textos;
}

QByteArray conTextosPng(const QByteArray &png, const QList<QPair<QByteArray, QByteArray>> &textos)
{
    // The header chunk is the first one, 13 bytes of data.
    const qsizetype trasCabecera = firmaPng.size() + 12 + 13;
    if (!png.startsWith(firmaPng) || png.size() < trasCabecera || png.mid(12, 4) != "IHDR"
        || qFromBigEndian<quint32>(png.constData() + 8) != 13)
        return png;
    QByteArray trozos;
    for (const auto &[clave, valor] : textos)
        trozos += trozoPng("tEXt", clave + '\0' + valor);
    return png.left(trasCabecera) + trozos + png.mid(trasCabecera);
}

QImage leerMiniatura(const ArchivoFoto &foto, TamanoMiniatura tamano)
{
    QFile archivo(carpetaMiniaturas(tamano) + u'/' + nombreMiniatura(foto.uri));
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    // Thumbnails are small; one of many megabytes is not one.
    if (archivo.size() > 16 * 1024 * 1024)
        return {};
    const QByteArray png = archivo.readAll();
    const QHash<QByteArray, QByteArray> textos = textosPng(png);
    if (textos.value("Thumb::URI") != foto.uri
        || textos.value("Thumb::MTime") != QByteArray::number(foto.modificado))
        return {};
    QImage imagen;
    imagen.loadFromData(png, "png");
    return imagen;
}

bool escribirMiniatura(const ArchivoFoto &foto, const QImage &imagen, TamanoMiniatura tamano)
{
    const int lado = int(tamano);
    const QImage miniatura = reducidaA(imagen, QSize(lado, lado));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter escritor(&buffer, "png");
        // Fast compression: a tenth of the default's time for a slightly larger file.
        escritor.setQuality(80);
        if (!escritor.write(miniatura))
            return false;
    }
    png = conTextosPng(png,
        { { "Thumb::URI", foto.uri }, { "Thumb::MTime", QByteArray::number(foto.modificado) },
            { "Software", "Kerimba" } });

    const QString carpeta = carpetaMiniaturas(tamano);
    if (!crearCarpeta(carpeta))
        return false;
    QSaveFile archivo(carpeta + u'/' + nombreMiniatura(foto.uri));
    if (!archivo.open(QIODevice::WriteOnly))
        return false;
    archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return archivo.write(png) == png.size() && archivo.commit();
}

QImage reducidaA(const QImage &imagen, const QSize &caja)
{
    if (imagen.width() <= caja.width() && imagen.height() <= caja.height())
        return imagen;
    return imagen.scaled(caja, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
