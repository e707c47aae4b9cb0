// SPDX-License-Identifier: GPL-3.0-or-later
#include "lectura.h"

#include "transcripcion.h"
#include "usuario.h"

#include <QStringList>

// Turns a profile and its state into the card's spoken texts; the description and the full reading
// share one sentence list, so they differ only in the leading name.
QString nombreDeLaTarjeta(const Usuario &usuario)
{
    return QStringLiteral("Perfil de ") + textoEnUnaLinea(usuario.nombre());
}

namespace {
// One sentence per line of the card, the state first: it decides whether the rest is worth
// hearing.
QStringList frasesDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado)
{
    QStringList frases;
    const QString textoEstado = SesionDeMatches::textoDelEstado(estado);
    // A state without text adds no entry, so no empty sentence is read.
    if (!textoEstado.isEmpty())
        frases << textoEstado;
    if (!usuario.carrera().isEmpty())
        frases << QStringLiteral("Carrera: ") + textoEnUnaLinea(usuario.carrera());
    if (!usuario.intereses().isEmpty())
        frases << QStringLiteral("Intereses: ") + textoEnUnaLinea(usuario.textoIntereses());
    return frases;
}

// "Carrera: Arte" and "Intereses: cine" become "Carrera: Arte. Intereses: cine."; an empty list
// stays empty instead of a lone full stop.
QString enFrases(const QStringList &frases)
{
    return frases.isEmpty() ? QString() : frases.join(QStringLiteral(". ")) + u'.';
}
}

QString descripcionDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado)
{
    return enFrases(frasesDeLaTarjeta(usuario, estado));
}

QString lecturaDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado)
{
    // With the name always in the list, a bare profile still reads as "Ana."
    return enFrases(
        QStringList { textoEnUnaLinea(usuario.nombre()) } + frasesDeLaTarjeta(usuario, estado));
}
