// SPDX-License-Identifier: GPL-3.0-or-later
#include "miniaturas.h"

#include "carpetaprivada.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include "reloj.h"

#include <zlib.h>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// The standard's largest thumbnail (1024 px) as raw RGBA, and room for its text: no
// thumbnail file is larger, so no more is read of one.
constexpr qint64 bytesMaximos = 1024 * 1024 * 4 + 64 * 1024;
const QByteArray nuestroPrograma("Kerimba");
// A thumbnail of ours is marked used at most once a day.
constexpr qint64 segundosEntreMarcas = 24 * 3600;

struct LeidaDeDisco
{
    QByteArray datos;
    QDateTime modificada;
};

#ifdef Q_OS_WIN

// Windows has no FIFOs or devices to put in a thumbnail's place, and its folders under the
// user's profile are the user's; a link is still refused.
bool carpetaPropia(const QString &ruta)
{
    if (!QFileInfo(ruta).isDir() && !QDir().mkdir(ruta))
        return false;
    const QFileInfo info(ruta);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}

std::optional<LeidaDeDisco> leerDeDisco(const QString &ruta)
{
    const QFileInfo info(ruta);
    if (info.isSymLink() || !info.isFile() || info.size() > bytesMaximos)
        return std::nullopt;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    LeidaDeDisco leida { archivo.read(bytesMaximos + 1), info.lastModified() };
    if (leida.datos.size() > bytesMaximos)
        return std::nullopt;
    return leida;
}

// Setting a file's time needs it open for writing on Windows; never through a link, and
// never making a file that has gone meanwhile.
void marcarUsada(const QString &ruta)
{
    const QFileInfo info(ruta);
    if (info.isSymLink() || info.isJunction() || !info.isFile())
        return;
    QFile archivo(ruta);
    if (archivo.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        archivo.setFileTime(Reloj::ahora(), QFileDevice::FileModificationTime);
}

bool apartarLoQueNoEsArchivo(const QString &ruta)
{
    const QFileInfo info(ruta);
    if (!info.isSymLink() && !info.isJunction())
        return !info.exists() || info.isFile();
    return QFile::remove(ruta);
}

#else

// The folder at `ruta`, made 0700 when missing; one that is a link, not a folder or not
// the user's is refused, and one that others may write is made 0700.
bool carpetaPropia(const QString &ruta)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    if (::mkdir(nombre.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat estado;
    if (::lstat(nombre.constData(), &estado) != 0 || !S_ISDIR(estado.st_mode)
        || estado.st_uid != ::geteuid())
        return false;
    return (estado.st_mode & 077) == 0 || ::chmod(nombre.constData(), 0700) == 0;
}

// The descriptor of the regular file of the user's at `ruta`, never through a link, a FIFO
// never waited on; -1 otherwise.
int abrirPropia(const QString &ruta, struct stat *estado)
{
    const int descriptor = ::open(
        QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, estado) != 0 || !S_ISREG(estado->st_mode)
        || estado->st_uid != ::geteuid()) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

std::optional<LeidaDeDisco> leerDeDisco(const QString &ruta)
{
    struct stat estado;
    const int descriptor = abrirPropia(ruta, &estado);
    if (descriptor < 0)
        return std::nullopt;
    QFile archivo;
    if (estado.st_size > bytesMaximos
        || !archivo.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
            QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // No more than the size it had when opened, were it growing meanwhile.
    return LeidaDeDisco { archivo.read(qint64(estado.st_size)),
        QDateTime::fromSecsSinceEpoch(estado.st_mtime) };
}

void marcarUsada(const QString &ruta)
{
    struct stat estado;
    const int descriptor = abrirPropia(ruta, &estado);
    if (descriptor < 0)
        return;
    const struct timespec tiempos[2]
        = { { 0, UTIME_OMIT }, { time_t(Reloj::ahora().toSecsSinceEpoch()), 0 } };
    ::futimens(descriptor, tiempos);
    ::close(descriptor);
}

// Whatever stands at `ruta` that is not a regular file of the user's (a link, a FIFO, a
// device) is removed, so that the write replaces it instead of going through it.
bool apartarLoQueNoEsArchivo(const QString &ruta)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat estado;
    if (::lstat(nombre.constData(), &estado) != 0)
        return errno == ENOENT;
    if (S_ISREG(estado.st_mode) && estado.st_uid == ::geteuid())
        return true;
    return !S_ISDIR(estado.st_mode) && ::unlink(nombre.constData()) == 0;
}

#endif

// The folders of a thumbnail size, made or checked: the cache's own folder as any
// program makes it, "thumbnails" and the size's folder private.
bool prepararCarpeta(const QString &carpeta)
{
    const QString thumbnails = QFileInfo(carpeta).path();
    return crearCarpetaPrivada(QFileInfo(thumbnails).path()) && carpetaPropia(thumbnails)
        && carpetaPropia(carpeta);
}

bool esNombreDeMiniatura(const QString &nombre)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9a-f]{32}\\.png$"));
    return forma.match(nombre).hasMatch();
}
}

QString carpetaMiniaturas(TamanoMiniatura tamano)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails/")
        + (tamano == TamanoMiniatura::Grande ? QStringLiteral("large") : QStringLiteral("x-large"));
}

std::optional<TamanoMiniatura> tamanoMiniaturaPara(const QSize &caja)
{
    const int lado = qMax(caja.width(), caja.height());
    for (TamanoMiniatura tamano : { TamanoMiniatura::Grande, TamanoMiniatura::MuyGrande }) {
        if (lado <= int(tamano))
            return tamano;
    }
    return std::nullopt;
}

QByteArray uriDeArchivo(const QString &ruta)
{
    // The path's characters that g_filename_to_uri leaves as they are, besides letters and
    // digits.
    static const QByteArray tal("-_.!~*'()/&=+$,:@");
    QString camino = QDir::fromNativeSeparators(ruta);
    // On Windows the path starts at its drive: file:///C:/...
    if (!camino.startsWith(u'/'))
        camino.prepend(u'/');
#ifdef Q_OS_WIN
    // GLib's file names on Windows are UTF-8, not the local 8-bit code page.
    const QByteArray bytes = camino.toUtf8();
#else
    const QByteArray bytes = QFile::encodeName(camino);
#endif
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || (u != 0 && tal.contains(c))) {
            uri += c;
        } else {
            uri += '%';
            uri += "0123456789ABCDEF"[u >> 4];
            uri += "0123456789ABCDEF"[u & 0xF];
        }
    }
    return uri;
}

std::optional<ArchivoFoto> describirArchivoFoto(const QString &ruta)
{
    if (ruta.isEmpty() || ruta.startsWith(u':'))
        return std::nullopt;
    const QFileInfo info(ruta);
    if (!info.isFile())
        return std::nullopt;
    return ArchivoFoto { ruta, uriDeArchivo(QDir::cleanPath(info.absoluteFilePath())),
        info.lastModified().toSecsSinceEpoch() };
}

bool mtimeCoincide(const QByteArray &valor, qint64 segundos)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,19}(\\.[0-9]+)?$"));
    if (!forma.match(QString::fromLatin1(valor)).hasMatch())
        return false;
    bool numero = false;
    const qsizetype punto = valor.indexOf('.');
    const qint64 enteros = (punto < 0 ? valor : valor.first(punto)).toLongLong(&numero);
    return numero && enteros == segundos;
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
    const QString ruta = carpetaMiniaturas(tamano) + u'/' + nombreMiniatura(foto.uri);
    const std::optional<LeidaDeDisco> leida = leerDeDisco(ruta);
    if (!leida)
        return {};
    const QHash<QByteArray, QByteArray> textos = textosPng(leida->datos);
    if (textos.value("Thumb::URI") != foto.uri
        || !mtimeCoincide(textos.value("Thumb::MTime"), foto.modificado))
        return {};
    QBuffer buffer;
    buffer.setData(leida->datos);
    QImageReader lector(&buffer, "png");
    const QSize tamanoGuardado = lector.size();
    const int lado = qMax(tamanoGuardado.width(), tamanoGuardado.height());
    // Larger than its folder's size would be decoded whole for nothing; much smaller, it
    // would show stretched.
    if (lado > int(tamano) || 2 * lado < int(tamano))
        return {};
    const QImage imagen = lector.read();
    if (!imagen.isNull() && textos.value("Software") == nuestroPrograma
        && leida->modificada.secsTo(Reloj::ahora()) >= segundosEntreMarcas)
        marcarUsada(ruta);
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
    const QString ruta = carpeta + u'/' + nombreMiniatura(foto.uri);
    if (!prepararCarpeta(carpeta) || !apartarLoQueNoEsArchivo(ruta))
        return false;
    // Unbuffered, so that a write the disk has no room for fails here rather than being
    // lost in a buffer that commit() would not check.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    archivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (archivo.write(png) != png.size()) {
        archivo.cancelWriting();
        return false;
    }
    return archivo.commit();
}

QStringList carpetasMiniaturas()
{
    return { carpetaMiniaturas(TamanoMiniatura::Grande),
        carpetaMiniaturas(TamanoMiniatura::MuyGrande) };
}

int borrarMiniaturasSinUso(const QStringList &carpetas, const QDateTime &antesDe)
{
    int borradas = 0;
    for (const QString &carpeta : carpetas) {
        const QFileInfoList archivos
            = QDir(carpeta).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo &info : archivos) {
            if (!esNombreDeMiniatura(info.fileName()) || info.lastModified() >= antesDe)
                continue;
            const std::optional<LeidaDeDisco> leida = leerDeDisco(info.filePath());
            if (leida && leida->modificada < antesDe
                && textosPng(leida->datos).value("Software") == nuestroPrograma
                && QFile::remove(info.filePath()))
                ++borradas;
        }
    }
    return borradas;
}

QImage reducidaA(const QImage &imagen, const QSize &caja)
{
    if (imagen.width() <= caja.width() && imagen.height() <= caja.height())
        return imagen;
    return imagen.scaled(caja, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
