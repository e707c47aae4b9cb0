// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NOVEDADES_H
#define NOVEDADES_H

#include "archivocompartido.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class CarpetasCompartidas;
class SeguidorDeArchivo;

// The messages that arrived in the shared conversations whose chat is closed: the other's
// file of each such pair is followed from where the chat was last read, and what lies past
// that mark is counted. An open chat follows its own file; its pair counts nothing.
class NovedadesDeChats : public QObject
{
    Q_OBJECT
public:
    // A pair by its conversation keys, the own user's first.
    using Par = QPair<QString, QString>;

    // `carpetas` outlives this.
    explicit NovedadesDeChats(CarpetasCompartidas *carpetas, QObject *parent = nullptr);
    ~NovedadesDeChats() override;

    // The pairs whose chat is closed: those that share a folder are followed, the rest let go.
    void seguir(const QList<Par> &cerrados);
    // The pair's chat opened: it reads what came, and counts nothing more.
    void abierto(const Par &par);
    // The pair's chat closed with its read mark kept: counted again from there.
    void cerrado(const Par &par);

    qsizetype nuevos(const Par &par) const { return m_nuevos.value(par); }
    qsizetype totalNuevos() const;
    // The poll's interval of each file followed, for tests.
    void setIntervaloSondeo(int milisegundos) { m_sondeo = milisegundos; }

signals:
    void cuentasCambiadas();
    // Messages arrived in a pair whose chat is closed, in their file's order.
    void mensajesLlegados(const Par &par, const QList<MensajeCompartido> &mensajes);

private:
    void empezar(const Par &par);

    CarpetasCompartidas *m_carpetas;
    QHash<Par, SeguidorDeArchivo *> m_seguidores;
    QHash<Par, qsizetype> m_nuevos;
    int m_sondeo = 0;
};

#endif
