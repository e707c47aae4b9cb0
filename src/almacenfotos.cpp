// SPDX-License-Identifier: GPL-3.0-or-later
#include "almacenfotos.h"

#include "reloj.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

namespace {
// Room for some forty camera photos as the card holds them (500 × 375), far more than
// the cards around the shown one need.
constexpr qint64 cacheInicial = 48 * 1024 * 1024;
// How long the card waits for a cheap photo that the pool is decoding right now.
constexpr int esperaBarata = 50;
constexpr int prioridadMostrada = 100;
constexpr int diasSinUso = 30;
// Thumbnails decoded but not written yet, at most (some 200 KB each): past that, a photo's
// thumbnail is left for another time.
constexpr int escriturasPendientes = 64;

AlmacenFotos::Decodificador &decodificadorGlobal()
{
    static AlmacenFotos::Decodificador decodificador;
    return decodificador;
}

qint64 bytesDe(const QPixmap &foto)
{
    return qint64(foto.width()) * foto.height() * qMax(1, foto.depth() / 8);
}
}

// One photo's decode, shared by the store and the pool thread that runs it. Whoever moves
// it from EnCola to Decodificando does the decode: a pool thread, or the GUI thread when
// it cannot wait (fotoAhora).
struct AlmacenFotos::Trabajo
{
    enum Estado { EnCola, Decodificando, Hecho, Abandonado };
    Trabajo(const QString &r, int p)
        : ruta(r)
        , prioridad(p)
    { }
    const QString ruta;
    const int prioridad;
    QMutex mutex;
    QWaitCondition hecho;
    Estado estado = EnCola;
    FotoCargada resultado;
    // Set on the GUI thread when no card wants the photo any more; the decoder reads it.
    std::atomic_bool dejada { false };
};

// Where the pool hands finished decodes over: to the store while it lives. A decode that
// hangs (a dead network share) may outlive the store; it then finds nobody and ends.
struct AlmacenFotos::Entrega
{
    QMutex mutex;
    AlmacenFotos *almacen = nullptr;

    void avisar(const std::shared_ptr<Trabajo> &trabajo)
    {
        QMutexLocker bloqueo(&mutex);
        if (!almacen)
            return;
        AlmacenFotos *destino = almacen;
        QMetaObject::invokeMethod(
            destino, [destino, trabajo] { destino->completar(trabajo); }, Qt::QueuedConnection);
    }
};

AlmacenFotos::AlmacenFotos(const QSize &limite, QObject *parent)
    : QObject(parent)
    , m_limite(limite)
    , m_decodificador(decodificadorGlobal()
              ? decodificadorGlobal()
              : Decodificador(
                  [](const QString &ruta, const QSize &limite, const std::atomic_bool &dejada) {
                      return cargarFoto(ruta, limite, &dejada);
                  }))
    , m_entrega(std::make_shared<Entrega>())
    , m_cache(cacheInicial)
{
    m_entrega->almacen = this;
    // The standard lets a program remove its own thumbnails when unused for a while: those
    // of photos no longer in the profile file would otherwise stay for ever.
    QThreadPool::globalInstance()->start(
        [carpetas = carpetasMiniaturas(), antesDe = Reloj::ahora().addDays(-diasSinUso)] {
            borrarMiniaturasSinUso(carpetas, antesDe);
        },
        -1);
}

AlmacenFotos::~AlmacenFotos()
{
    {
        QMutexLocker bloqueo(&m_entrega->mutex);
        m_entrega->almacen = nullptr;
    }
    for (const std::shared_ptr<Trabajo> &trabajo : std::as_const(m_trabajos)) {
        QMutexLocker bloqueo(&trabajo->mutex);
        if (trabajo->estado == Trabajo::EnCola)
            trabajo->estado = Trabajo::Abandonado;
        trabajo->dejada = true;
    }
    if (!m_pool)
        return;
    m_pool->clear();
    // A decode stuck in a read that never returns must not keep the window from closing:
    // its pool is left to it. The thumbnails waiting to be written are written first.
    if (m_pool->waitForDone(2000) && m_escritura->waitForDone(2000)) {
        delete m_pool;
        delete m_escritura;
    }
}

void AlmacenFotos::fijarDecodificador(Decodificador decodificador)
{
    decodificadorGlobal() = std::move(decodificador);
}

AlmacenFotos::Estado AlmacenFotos::pedir(const QString &ruta, QPixmap *foto)
{
    if (ruta.isEmpty())
        return Estado::SinFoto;
    m_pedida = ruta;
    if (!m_cache.contains(ruta) && !m_fallidas.contains(ruta)) {
        if (ruta.startsWith(u':')) {
            obtener(ruta, -1, true);
        } else {
            const bool hiloLibre
                = !m_pool || m_pool->activeThreadCount() < m_pool->maxThreadCount();
            const std::shared_ptr<Trabajo> trabajo = encolar(ruta, prioridadMostrada);
            bool enCamino = hiloLibre;
            {
                QMutexLocker bloqueo(&trabajo->mutex);
                enCamino = enCamino || trabajo->estado == Trabajo::Decodificando;
            }
            // A file is never read on this thread: a thumbnail that a pool thread reads
            // now comes within the same frame; a slow disk or a busy pool only makes the
            // card wait for its photo, never the step.
            if (m_desdeMiniatura.contains(ruta) && enCamino)
                obtener(ruta, esperaBarata, false);
        }
    }
    if (const QPixmap *guardada = m_cache.object(ruta)) {
        *foto = *guardada;
        return Estado::Lista;
    }
    return m_fallidas.contains(ruta) ? Estado::Fallida : Estado::Pendiente;
}

void AlmacenFotos::anticipar(const QStringList &rutas, const QStringList &siEstan)
{
    for (const QString &ruta : siEstan)
        m_cache.object(ruta);
    QSet<QString> queridas { m_pedida };
    int prioridad = prioridadMostrada - 1;
    for (const QString &ruta : rutas) {
        queridas.insert(ruta);
        // A resource costs less to decode on the spot than to hand to another thread.
        if (ruta.isEmpty() || ruta.startsWith(u':') || m_fallidas.contains(ruta))
            continue;
        // Touching a cached photo keeps it among the last to go.
        if (!m_cache.object(ruta))
            encolar(ruta, prioridad);
        --prioridad;
    }
    for (auto it = m_trabajos.begin(); it != m_trabajos.end();) {
        bool abandonado = false;
        if (!queridas.contains(it.key())) {
            QMutexLocker bloqueo(&it.value()->mutex);
            if (it.value()->estado == Trabajo::EnCola) {
                it.value()->estado = Trabajo::Abandonado;
                abandonado = true;
            } else if (it.value()->estado == Trabajo::Decodificando) {
                // Its result, when it comes, finds another job or none under its path and
                // is thrown away (completar).
                it.value()->dejada = true;
                abandonado = true;
            }
        }
        it = abandonado ? m_trabajos.erase(it) : std::next(it);
    }
}

QPixmap AlmacenFotos::fotoAhora(const QString &ruta)
{
    if (ruta.isEmpty())
        return {};
    obtener(ruta, -1, true);
    const QPixmap *guardada = m_cache.object(ruta);
    return guardada ? *guardada : QPixmap();
}

std::shared_ptr<AlmacenFotos::Trabajo> AlmacenFotos::encolar(const QString &ruta, int prioridad)
{
    if (const std::shared_ptr<Trabajo> previo = m_trabajos.value(ruta)) {
        // Queued lower when it was further ahead: queued again in its new place, so that
        // the shown card's photo is the next one decoded.
        QMutexLocker bloqueo(&previo->mutex);
        if (previo->estado != Trabajo::EnCola || previo->prioridad >= prioridad)
            return previo;
        previo->estado = Trabajo::Abandonado;
    }
    if (!m_pool) {
        m_pool = new QThreadPool;
        // Leave a core to the window, and no more threads than cards ahead are worth; but
        // two at least, so that one slow photo does not hold all the others up.
        m_pool->setMaxThreadCount(qBound(2, QThread::idealThreadCount() - 1, 4));
        m_escritura = new QThreadPool;
        m_escritura->setMaxThreadCount(1);
        m_escritura->setThreadPriority(QThread::IdlePriority);
    }
    auto trabajo = std::make_shared<Trabajo>(ruta, prioridad);
    m_trabajos.insert(ruta, trabajo);
    m_pool->start(
        [trabajo, entrega = m_entrega, decodificador = m_decodificador, limite = m_limite,
            escritura = m_escritura, escrituras = m_escrituras] {
            {
                QMutexLocker bloqueo(&trabajo->mutex);
                if (trabajo->estado != Trabajo::EnCola)
                    return;
                trabajo->estado = Trabajo::Decodificando;
            }
            FotoCargada cargada = decodificador(trabajo->ruta, limite, trabajo->dejada);
            // Left while decoded: what came may be cut short, and no card wants it.
            if (trabajo->dejada)
                cargada = FotoCargada();
            {
                QMutexLocker bloqueo(&trabajo->mutex);
                trabajo->resultado = cargada;
                trabajo->resultado.miniaturaNueva = QImage();
                trabajo->estado = Trabajo::Hecho;
                trabajo->hecho.wakeAll();
            }
            entrega->avisar(trabajo);
            // After the photo is on its way, and only while the processor has nothing
            // else to do: the card need not wait for the cache, nor the next decode.
            if (!cargada.miniaturaNueva.isNull()
                && escrituras->fetchAndAddRelaxed(1) < escriturasPendientes) {
                escritura->start([cargada, escrituras] {
                    guardarMiniatura(cargada);
                    escrituras->fetchAndSubRelaxed(1);
                });
            } else if (!cargada.miniaturaNueva.isNull()) {
                escrituras->fetchAndSubRelaxed(1);
            }
        },
        prioridad);
    return trabajo;
}

bool AlmacenFotos::obtener(const QString &ruta, int esperaMs, bool aquiSiHaceFalta)
{
    if (m_cache.contains(ruta) || m_fallidas.contains(ruta))
        return true;
    std::shared_ptr<Trabajo> trabajo = m_trabajos.value(ruta);
    if (!trabajo && !aquiSiHaceFalta) {
        trabajo = encolar(ruta, prioridadMostrada);
    } else if (!trabajo) {
        // Never queued: decoded here, the same way the pool would.
        trabajo = std::make_shared<Trabajo>(ruta, prioridadMostrada);
        m_trabajos.insert(ruta, trabajo);
    }
    bool aqui = false;
    {
        QMutexLocker bloqueo(&trabajo->mutex);
        if (trabajo->estado == Trabajo::EnCola && aquiSiHaceFalta) {
            trabajo->estado = Trabajo::Decodificando;
            aqui = true;
        } else {
            QDeadlineTimer plazo(
                esperaMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(esperaMs));
            while (trabajo->estado != Trabajo::Hecho) {
                if (!trabajo->hecho.wait(&trabajo->mutex, plazo))
                    return false;
            }
        }
    }
    if (aqui) {
        FotoCargada cargada = m_decodificador(ruta, m_limite, trabajo->dejada);
        guardarMiniatura(cargada);
        cargada.miniaturaNueva = QImage();
        QMutexLocker bloqueo(&trabajo->mutex);
        trabajo->resultado = cargada;
        trabajo->estado = Trabajo::Hecho;
    }
    completar(trabajo);
    return true;
}

void AlmacenFotos::completar(const std::shared_ptr<Trabajo> &trabajo)
{
    // Done already, by a caller that could not wait for the pool's word.
    if (m_trabajos.value(trabajo->ruta) != trabajo)
        return;
    m_trabajos.remove(trabajo->ruta);
    FotoCargada cargada;
    {
        QMutexLocker bloqueo(&trabajo->mutex);
        cargada = std::move(trabajo->resultado);
        trabajo->resultado = FotoCargada();
    }
    guardar(trabajo->ruta, cargada);
    emit fotoTerminada(trabajo->ruta);
}

void AlmacenFotos::guardar(const QString &ruta, const FotoCargada &cargada)
{
    if (cargada.foto.isNull()) {
        m_fallidas.insert(ruta);
        qDebug() << "No se pudo cargar la imagen:" << ruta;
        return;
    }
    if (cargada.desdeMiniatura)
        m_desdeMiniatura.insert(ruta);
    else
        m_desdeMiniatura.remove(ruta);
    auto *foto = new QPixmap(QPixmap::fromImage(cargada.foto));
    m_cache.insert(ruta, foto, bytesDe(*foto));
}
