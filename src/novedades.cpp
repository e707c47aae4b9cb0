// SPDX-License-Identifier: GPL-3.0-or-later
// The messages counted for the closed chats of shared conversations.
#include "novedades.h"

#include "carpetascompartidas.h"
#include "seguidordearchivo.h"

// Keeps one file follower per closed chat that has a shared folder and adds up the messages each
// reports. seguir() replaces the whole set, while abierto() and cerrado() move a single pair.
// Followers and counts share the pair as key and are dropped together, so no count outlives its
// follower.
NovedadesDeChats::NovedadesDeChats(CarpetasCompartidas *carpetas, QObject *parent)
    : QObject(parent)
    , m_carpetas(carpetas)
{ }

NovedadesDeChats::~NovedadesDeChats() = default;

void NovedadesDeChats::seguir(const QList<Par> &cerrados)
{
    bool cambio = false;
    for (auto it = m_seguidores.begin(); it != m_seguidores.end();) {
        if (cerrados.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        // Only a pair that had a count marks a change, so dropping silent pairs emits nothing.
        cambio |= m_nuevos.remove(it.key()) > 0;
        it = m_seguidores.erase(it);
    }
    for (const Par &par : cerrados)
        if (!m_seguidores.contains(par))
            empezar(par);
    if (cambio)
        emit cuentasCambiadas();
}

void NovedadesDeChats::abierto(const Par &par)
{
    // take() gives null for a pair not followed, and deleting null does nothing.
    delete m_seguidores.take(par);
    if (m_nuevos.remove(par) > 0)
        emit cuentasCambiadas();
}

void NovedadesDeChats::cerrado(const Par &par)
{
    // Drops any earlier follower and count first; otherwise messages would be counted twice.
    abierto(par);
    empezar(par);
}

qsizetype NovedadesDeChats::totalNuevos() const
{
    qsizetype total = 0;
    for (qsizetype cuantos : m_nuevos)
        total += cuantos;
    return total;
}

void NovedadesDeChats::empezar(const Par &par)
{
    const QString carpeta = m_carpetas->carpeta(par.first, par.second);
    // Left out of m_seguidores, the pair is tried again at the next seguir().
    if (carpeta.isEmpty())
        return;
    auto *seguidor = new SeguidorDeArchivo(carpeta, par.first, par.second, this);
    if (m_sondeo > 0)
        seguidor->setIntervaloSondeo(m_sondeo);
    m_seguidores.insert(par, seguidor);
    connect(seguidor, &SeguidorDeArchivo::mensajesNuevos, this,
        [this, par](const QList<MensajeCompartido> &mensajes) {
            // A missing pair starts at 0: batches of 3 and 2 make 5.
            m_nuevos[par] += mensajes.size();
            emit cuentasCambiadas();
            emit mensajesLlegados(par, mensajes);
        });
    // What arrived since the chat was last open is told at once.
    seguidor->iniciarDesde(m_carpetas->leido(par.first, par.second));
}
