// SPDX-License-Identifier: GPL-3.0-or-later
#include "fotos.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QScreen>

QSize limiteFoto(const QSize &caja, qreal proporcionPixeles)
{
    const QSize minimo(500, 500);
    const QSize doble = (QSizeF(caja) * proporcionPixeles * 2).toSize();
    return minimo.expandedTo(doble);
}

QSize limiteFotoPantalla(const QSize &caja)
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return limiteFoto(caja, pantalla ? pantalla->devicePixelRatio() : 1.0);
}

QImage decodificarFoto(const QString &ruta, const QSize &limite, QSize *guardada)
{
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return {};
    QImageReader lector(ruta);
    lector.setAutoTransform(true);
    const QSize guardado = lector.size();
    if (guardada)
        *guardada = guardado;
    const qint64 pixelesLimite = qint64(limite.width()) * limite.height();
    const bool grande
        = guardado.isValid() && qint64(guardado.width()) * guardado.height() > pixelesLimite;
    if (grande) {
        // The scaled size is that of the stored image, before the orientation turns it.
        const bool girada = lector.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize reducido
            = guardado.scaled(girada ? limite.transposed() : limite, Qt::KeepAspectRatio);
        lector.setScaledSize(reducido.expandedTo(QSize(1, 1)));
    }
    QImage foto = lector.read();
    // A format that cannot tell its size up front is reduced after decoding.
    if (!foto.isNull() && !guardado.isValid()
        && qint64(foto.width()) * foto.height() > pixelesLimite)
        foto = foto.scaled(limite, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return foto;
}

namespace {
// The bound holds pixels, as decodificarFoto counts them: a thumbnail of 512 × 384 has
// fewer than 500 × 500 and serves whole; a square one of 512 × 512 is reduced.
QImage dentroDelLimite(const QImage &imagen, const QSize &limite)
{
    if (qint64(imagen.width()) * imagen.height() <= qint64(limite.width()) * limite.height())
        return imagen;
    return imagen.scaled(limite, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}

FotoCargada cargarFoto(const QString &ruta, const QSize &limite)
{
    FotoCargada cargada;
    const std::optional<TamanoMiniatura> tamano = tamanoMiniaturaPara(limite);
    const std::optional<ArchivoFoto> archivo = describirArchivoFoto(ruta);
    if (!tamano || !archivo) {
        cargada.foto = decodificarFoto(ruta, limite);
        return cargada;
    }
    cargada.archivo = *archivo;
    cargada.tamano = *tamano;
    const QImage miniatura = leerMiniatura(*archivo, *tamano);
    if (!miniatura.isNull()) {
        cargada.foto = dentroDelLimite(miniatura, limite);
        cargada.desdeMiniatura = true;
        return cargada;
    }
    const int lado = int(*tamano);
    QSize guardada;
    const QImage foto = decodificarFoto(ruta, QSize(lado, lado), &guardada);
    if (foto.isNull())
        return cargada;
    // A photo the card holds whole costs as little to decode as its thumbnail would, and
    // stays as it always was: no thumbnail for it.
    const QSize tamanoFoto = guardada.isValid() ? guardada : foto.size();
    if (qint64(tamanoFoto.width()) * tamanoFoto.height()
        <= qint64(limite.width()) * limite.height()) {
        cargada.foto = foto;
        return cargada;
    }
    cargada.miniaturaNueva = reducidaA(foto, QSize(lado, lado));
    cargada.foto = dentroDelLimite(cargada.miniaturaNueva, limite);
    return cargada;
}

bool guardarMiniatura(const FotoCargada &cargada)
{
    return !cargada.miniaturaNueva.isNull()
        && escribirMiniatura(cargada.archivo, cargada.miniaturaNueva, cargada.tamano);
}
