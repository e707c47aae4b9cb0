// SPDX-License-Identifier: GPL-3.0-or-later
#include "lectura.h"

#include "transcripcion.h"
#include "usuario.h"

#include <QStringList>

QString nombreDeLaTarjeta(const Usuario &usuario)
{
    return QStringLiteral("Perfil de ") + textoEnUnaLinea(usuario.nombre());
}

// One sentence per line of the card, the state right after the name: it decides whether
// the rest is worth hearing.
QString lecturaDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado)
{
    QStringList frases { textoEnUnaLinea(usuario.nombre()) };
    const QString textoEstado = SesionDeMatches::textoDelEstado(estado);
    if (!textoEstado.isEmpty())
        frases << textoEstado;
    if (!usuario.carrera().isEmpty())
        frases << QStringLiteral("Carrera: ") + textoEnUnaLinea(usuario.carrera());
    if (!usuario.intereses().isEmpty())
        frases << QStringLiteral("Intereses: ") + textoEnUnaLinea(usuario.textoIntereses());
    return frases.join(QStringLiteral(". ")) + u'.';
}
