// SPDX-License-Identifier: GPL-3.0-or-later
// Every photo of a list decoded at once on the thread pool.
#include "decodificacion.h"

#include "fotos.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

QList<QImage> decodificarFotos(
    const QStringList &rutas, const QSize &limite, const AvanceFotos &alAvanzar)
{
    QStringList distintas;
    QList<int> cual;
    cual.reserve(rutas.size());
    QHash<QString, int> vistas;
    for (const QString &ruta : rutas) {
        if (ruta.isEmpty()) {
            cual.append(-1);
            continue;
        }
        auto it = vistas.constFind(ruta);
        if (it == vistas.cend()) {
            it = vistas.insert(ruta, int(distintas.size()));
            distintas.append(ruta);
        }
        cual.append(it.value());
    }

    const int total = int(distintas.size());
    QFuture<QImage> futuro = QtConcurrent::mapped(
        distintas, [limite](const QString &ruta) { return decodificarFoto(ruta, limite); });
    if (alAvanzar) {
        // The caller's events go on meanwhile, so that whatever shows the progress can
        // appear and paint even while one slow photo holds everything up.
        alAvanzar(0, total);
        int hechas = 0;
        QEventLoop bucle;
        QFutureWatcher<QImage> vigia;
        auto avanzar = [&] {
            while (hechas < total && futuro.isResultReadyAt(hechas))
                alAvanzar(++hechas, total);
        };
        QObject::connect(&vigia, &QFutureWatcherBase::resultReadyAt, &bucle, avanzar);
        QObject::connect(&vigia, &QFutureWatcherBase::finished, &bucle, &QEventLoop::quit);
        vigia.setFuture(futuro);
        if (!vigia.isFinished())
            bucle.exec();
        avanzar();
    }
    QList<QImage> decodificadas;
    decodificadas.reserve(total);
    for (int i = 0; i < total; ++i)
        decodificadas.append(futuro.resultAt(i));

    QList<QImage> fotos;
    fotos.reserve(rutas.size());
    for (int i : std::as_const(cual))
        fotos.append(i < 0 ? QImage() : decodificadas.at(i));
    return fotos;
}
