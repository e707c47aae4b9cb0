// SPDX-License-Identifier: GPL-3.0-or-later
#include "fotos.h"

#include <QFile>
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

namespace {
bool masPixeles(const QSize &tamano, const QSize &limite)
{
    return qint64(tamano.width()) * tamano.height() > qint64(limite.width()) * limite.height();
}

// Reads the photo `lector` is open on: whole when its stored size has no more pixels than
// `entera` holds, else reduced by the reader itself (a JPEG decodes at an eighth, a quarter
// or a half of its size at a fraction of the cost) to fit within `reducida`. `reducidaAqui`,
// when given, tells which.
QImage leerFoto(
    QImageReader &lector, const QSize &entera, const QSize &reducida, bool *reducidaAqui = nullptr)
{
    lector.setAutoTransform(true);
    const QSize guardado = lector.size();
    if (guardado.isValid() && masPixeles(guardado, entera)) {
        // The scaled size is that of the stored image, before the orientation turns it.
        const bool girada = lector.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize reducido
            = guardado.scaled(girada ? reducida.transposed() : reducida, Qt::KeepAspectRatio);
        lector.setScaledSize(reducido.expandedTo(QSize(1, 1)));
    }
    QImage foto = lector.read();
    // A format that cannot tell its size up front is reduced after decoding.
    const bool entonces = !foto.isNull() && !guardado.isValid() && masPixeles(foto.size(), entera);
    if (entonces)
        foto = foto.scaled(reducida, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (reducidaAqui)
        *reducidaAqui = lector.scaledSize().isValid() || entonces;
    return foto;
}
}

QImage decodificarFoto(const QString &ruta, const QSize &limite, QSize *guardada)
{
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile())
        return {};
    QImageReader lector(ruta);
    if (guardada)
        *guardada = lector.size();
    return leerFoto(lector, limite, limite);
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

namespace {
// Whether this thread's photo read was cut short, while its reader finishes.
// The photo file as the reader sees it: once `dejada` is set, every read fails, so the
// reader stops decoding at the next block (what it made so far is thrown away).
class ArchivoQueSePuedeDejar : public QFile
{
public:
    ArchivoQueSePuedeDejar(const QString &ruta, const std::atomic_bool *dejada)
        : QFile(ruta)
        , m_dejada(dejada)
    { }

protected:
    qint64 readData(char *datos, qint64 maximo) override
    {
        // Qt's reader then logs the photo as cut short, once per decode stopped.
        if (m_dejada && m_dejada->load(std::memory_order_relaxed))
            return -1;
        return QFile::readData(datos, maximo);
    }

private:
    const std::atomic_bool *m_dejada;
};
}

FotoCargada cargarFoto(const QString &ruta, const QSize &limite, const std::atomic_bool *dejada)
{
    FotoCargada cargada;
    // The bound is twice the box the screen shows (limiteFoto): the thumbnail need hold no
    // more than that box.
    const std::optional<TamanoMiniatura> tamano = tamanoMiniaturaPara(limite / 2);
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
    ArchivoQueSePuedeDejar archivoFoto(ruta, dejada);
    if (!archivoFoto.open(QIODevice::ReadOnly))
        return cargada;
    QImageReader lector(&archivoFoto);
    bool reducida = false;
    const QImage foto = leerFoto(lector, limite, QSize(lado, lado), &reducida);
    // A read cut short gives the top of the photo over grey: never a card's photo.
    if (foto.isNull() || (dejada && dejada->load()))
        return cargada;
    // A photo the card holds whole costs as little to decode as its thumbnail would, and
    // stays as it always was: no thumbnail for it.
    if (!reducida) {
        cargada.foto = foto;
        return cargada;
    }
    cargada.miniaturaNueva = reducidaA(foto, QSize(lado, lado));
    cargada.foto = cargada.miniaturaNueva;
    return cargada;
}

bool guardarMiniatura(const FotoCargada &cargada)
{
    return !cargada.miniaturaNueva.isNull()
        && escribirMiniatura(cargada.archivo, cargada.miniaturaNueva, cargada.tamano);
}
