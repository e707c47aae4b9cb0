// SPDX-License-Identifier: GPL-3.0-or-later
// The run's matching: Like, Dislike, the match rule, undo, forgetting, and the decisions
// kept in the decisions file.
#include "sesion.h"

#include "archivodecisiones.h"

#include <QFileInfo>

SesionDeMatches::SesionDeMatches(QObject *parent)
    : QObject(parent)
{ }

SesionDeMatches::Restauracion SesionDeMatches::empezar(
    const QList<Usuario> &usuarios, const QString &rutaDecisiones)
{
    m_listaUsuarios = usuarios;
    Restauracion restauracion;
    if (m_listaUsuarios.isEmpty() || rutaDecisiones.isEmpty())
        return restauracion;
    QStringList nombres;
    QList<bool> dioLike;
    for (const Usuario &usuario : std::as_const(m_listaUsuarios)) {
        nombres.append(usuario.nombre());
        dioLike.append(usuario.dioLike());
    }
    m_perfilesNombrados = nombrarPerfiles(nombres);
    m_rutaDecisiones = rutaDecisiones;

    const LecturaDecisiones lectura = leerArchivoDecisiones(rutaDecisiones);
    if (!lectura.usuarios) {
        restauracion.ilegible = true;
        restauracion.causaLectura = lectura.causa;
        restauracion.apartadoComo
            = apartarArchivoDecisiones(rutaDecisiones, &restauracion.causaApartado);
        // Never written over: what it holds may still be worth something.
        if (restauracion.apartadoComo.isEmpty())
            m_rutaDecisiones.clear();
        return restauracion;
    }
    m_decisionesDelArchivo = *lectura.usuarios;

    for (const DecisionesDeUsuario &guardadas : std::as_const(m_decisionesDelArchivo)) {
        if (guardadas.nombre != nombres.at(indiceUsuarioPropio))
            continue;
        const DecisionesRestauradas restauradas
            = restaurarDecisiones(guardadas, m_perfilesNombrados, dioLike);
        m_listaLikes = restauradas.likes;
        for (const int indice : restauradas.matches)
            m_listaMatches.append(Match { indiceUsuarioPropio, indice });
        m_likesAusentes = restauradas.likesAusentes;
        m_matchesAusentes = restauradas.matchesAusentes;
        restauracion.matchesNuevos = restauradas.matchesNuevos;
        // Matches that came about while the program was not running are written down.
        if (!restauradas.matchesNuevos.isEmpty())
            guardar();
        break;
    }
    m_indiceMostrado = primerPerfilSinDecidir();
    return restauracion;
}

int SesionDeMatches::like()
{
    if (alFinal())
        return -1;
    Paso paso;
    paso.indice = m_indiceMostrado;
    paso.esLike = true;
    if (m_indiceMostrado != indiceUsuarioPropio) {
        m_listaLikes.append(m_indiceMostrado);
        if (esMatchNuevo(m_indiceMostrado)) {
            m_listaMatches.append(Match { indiceUsuarioPropio, m_indiceMostrado });
            paso.hizoMatch = true;
        }
    }
    m_pasos.append(paso);
    // Kept before whoever asked tells of the match, which the program may not outlive.
    guardar();
    return paso.hizoMatch ? paso.indice : -1;
}

void SesionDeMatches::dislike()
{
    if (alFinal())
        return;
    Paso paso;
    paso.indice = m_indiceMostrado;
    if (m_indiceMostrado != indiceUsuarioPropio) {
        for (qsizetype i = 0; i < m_listaLikes.size(); ++i) {
            if (m_listaLikes.at(i) == m_indiceMostrado)
                paso.likesQuitados.append(int(i));
        }
        m_listaLikes.removeAll(m_indiceMostrado);
    }
    m_pasos.append(paso);
    guardar();
}

void SesionDeMatches::siguiente()
{
    if (!alFinal())
        ++m_indiceMostrado;
}

void SesionDeMatches::volverAlPrincipio()
{
    m_indiceMostrado = 0;
}

// Steps are taken back last first, so each finds the lists as it left them.
bool SesionDeMatches::deshacer()
{
    if (m_pasos.isEmpty())
        return false;
    const Paso paso = m_pasos.takeLast();
    if (paso.esLike && paso.indice != indiceUsuarioPropio) {
        m_listaLikes.removeLast();
        if (paso.hizoMatch)
            m_listaMatches.removeLast();
    }
    for (const int posicion : paso.likesQuitados)
        m_listaLikes.insert(posicion, paso.indice);
    m_indiceMostrado = paso.indice;
    guardar();
    return true;
}

// Conversation files stay: only the likes and matches go.
void SesionDeMatches::olvidar()
{
    m_listaLikes.clear();
    m_listaMatches.clear();
    m_likesAusentes.clear();
    m_matchesAusentes.clear();
    m_pasos.clear();
    guardar();
}

// A like of a profile that has liked the own user, with no match yet.
bool SesionDeMatches::esMatchNuevo(int indice) const
{
    if (indice == indiceUsuarioPropio || !m_listaUsuarios.at(indice).dioLike()
        || !m_listaLikes.contains(indice))
        return false;
    for (const Match &match : m_listaMatches) {
        if (match.usuario2 == indice)
            return false;
    }
    return true;
}

int SesionDeMatches::primerPerfilSinDecidir() const
{
    if (m_listaLikes.isEmpty() && m_listaMatches.isEmpty())
        return indiceUsuarioPropio;
    for (int indice = indiceUsuarioPropio + 1; indice < m_listaUsuarios.size(); ++indice) {
        if (estadoDe(indice) == EstadoDePerfil::SinDecidir)
            return indice;
    }
    return indiceUsuarioPropio;
}

// Written whole after every decision; an unchanged file is not written again.
void SesionDeMatches::guardar()
{
    if (m_rutaDecisiones.isEmpty())
        return;
    QList<int> conMatch;
    for (const Match &match : std::as_const(m_listaMatches))
        conMatch.append(match.usuario2);
    const QList<DecisionesDeUsuario> todas = conDecisiones(m_decisionesDelArchivo,
        decisionesParaGuardar(
            m_perfilesNombrados, m_listaLikes, conMatch, m_likesAusentes, m_matchesAusentes));
    if (todas == m_decisionesDelArchivo && QFileInfo::exists(m_rutaDecisiones))
        return;
    QString causa;
    if (escribirArchivoDecisiones(m_rutaDecisiones, todas, &causa)) {
        m_decisionesDelArchivo = todas;
    } else if (!m_falloAvisado) {
        m_falloAvisado = true;
        emit guardadoFallido(m_rutaDecisiones, causa);
    }
}

SesionDeMatches::EstadoDePerfil SesionDeMatches::estadoDe(int indice) const
{
    if (indice == indiceUsuarioPropio)
        return EstadoDePerfil::Propio;
    for (const Match &match : m_listaMatches) {
        if (match.usuario2 == indice)
            return EstadoDePerfil::Match;
    }
    return m_listaLikes.contains(indice) ? EstadoDePerfil::ConLike : EstadoDePerfil::SinDecidir;
}

QString SesionDeMatches::textoDelEstado(EstadoDePerfil estado)
{
    switch (estado) {
    case EstadoDePerfil::Propio:
        return QStringLiteral("Tu perfil");
    case EstadoDePerfil::ConLike:
        return QStringLiteral("Ya le diste Like");
    case EstadoDePerfil::Match:
        return QStringLiteral("Es un match");
    case EstadoDePerfil::SinDecidir:
        break;
    }
    return {};
}
