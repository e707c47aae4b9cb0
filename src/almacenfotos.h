// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ALMACENFOTOS_H
#define ALMACENFOTOS_H

#include "fotos.h"

#include <QAtomicInt>
#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

class QThreadPool;

// The profiles' photos, decoded when a card is about to show them: the shown card's
// first, the next few in the background on a thread pool of its own (built on first
// use), kept in a cache bounded in bytes so that memory does not grow with the number of
// profiles. Rows naming the same photo share one decode; a photo that cannot be loaded is
// told once on the debug log, when it is first tried. Each store, at its making, has the
// program's thumbnails unused for 30 days removed in the background. Used on the GUI
// thread only.
class AlmacenFotos : public QObject
{
    Q_OBJECT

public:
    // How a photo is loaded: cargarFoto, unless a test puts a slower one in. `dejada` is
    // set when the card was left and is not ahead: the decode may then end early, its
    // result thrown away.
    using Decodificador = std::function<FotoCargada(
        const QString &ruta, const QSize &limite, const std::atomic_bool &dejada)>;

    enum class Estado {
        SinFoto, // no path
        Lista, // decoded, in `foto`
        Fallida, // cannot be loaded
        Pendiente, // being decoded; fotoTerminada tells when it is in
    };

    explicit AlmacenFotos(const QSize &limite, QObject *parent = nullptr);
    ~AlmacenFotos() override;

    // For the card about to show the photo at `ruta`: its state, and the photo in `foto`
    // when it is ready. A resource is decoded on the spot when it is not ready; a file is
    // queued first in line, and one that came from a valid thumbnail before is waited for
    // a moment (a thumbnail takes a few milliseconds), so that cheap photos show with their
    // card while a slow file never holds the caller.
    Estado pedir(const QString &ruta, QPixmap *foto);

    // The photos to have ready next, nearest first: each one missing is queued behind the
    // shown card's (one queued further back moves up), and one no longer among them (nor
    // the shown one) is dropped, its decode stopped if it has begun, so that a user
    // stepping faster than the pool does not leave a backlog behind: the pool is free for
    // the cards shown and ahead. A photo dropped is decoded again when asked for again. Those of
    // `siEstan` (the card just left) are kept when in the cache, never decoded.
    void anticipar(const QStringList &rutas, const QStringList &siEstan = {});

    // The photo at `ruta` now, whatever it takes: from the cache, or decoded on this
    // thread, or awaited from the pool when it is being decoded there. A null pixmap for
    // an empty path or a photo that cannot be loaded.
    QPixmap fotoAhora(const QString &ruta);

    // Queued or being decoded.
    bool enCurso(const QString &ruta) const { return m_trabajos.contains(ruta); }

    qint64 bytesEnCache() const { return m_cache.totalCost(); }
    qint64 limiteBytes() const { return m_cache.maxCost(); }
    void fijarLimiteBytes(qint64 bytes) { m_cache.setMaxCost(bytes); }
    // Whether the pool was ever built.
    bool usaHilos() const { return m_pool != nullptr; }

    // The decoder of the stores made from now on; an empty one puts cargarFoto back. One
    // that takes no `dejada` always decodes to the end.
    static void fijarDecodificador(Decodificador decodificador);
    template <typename F> static void fijarDecodificador(F decodificador)
    {
        if constexpr (std::is_invocable_v<F, const QString &, const QSize &,
                          const std::atomic_bool &>) {
            fijarDecodificador(Decodificador(std::move(decodificador)));
        } else {
            fijarDecodificador(Decodificador(
                [decodificador](const QString &ruta, const QSize &limite,
                    const std::atomic_bool &) { return decodificador(ruta, limite); }));
        }
    }

signals:
    // A photo queued before came in, decoded or not.
    void fotoTerminada(const QString &ruta);

private:
    struct Trabajo;
    struct Entrega;

    std::shared_ptr<Trabajo> encolar(const QString &ruta, int prioridad);
    // Makes sure `ruta` was tried, waiting at most `esperaMs` for its decode on the pool
    // (-1: as long as it takes); with `aquiSiHaceFalta` a decode not started yet is done on
    // this thread instead. False when it is still on its way.
    bool obtener(const QString &ruta, int esperaMs, bool aquiSiHaceFalta);
    void completar(const std::shared_ptr<Trabajo> &trabajo);
    void guardar(const QString &ruta, const FotoCargada &cargada);

    QSize m_limite;
    Decodificador m_decodificador;
    QThreadPool *m_pool = nullptr;
    // Writes the thumbnails at idle priority, one at a time.
    QThreadPool *m_escritura = nullptr;
    std::shared_ptr<QAtomicInt> m_escrituras = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<Entrega> m_entrega;
    QHash<QString, std::shared_ptr<Trabajo>> m_trabajos;
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_fallidas;
    QSet<QString> m_desdeMiniatura;
    QString m_pedida;
};

#endif
