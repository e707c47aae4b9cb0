// SPDX-License-Identifier: GPL-3.0-or-later
// The run's matching: Like, Dislike, the match rule, undo, forgetting, and the decisions
// kept in the decisions file.
#include "sesion.h"

#include "archivodecisiones.h"

#include <QDebug>
#include <QFileInfo>

namespace {
qint64 umbralDeCompactado = 64 * 1024;
}

SesionDeMatches::SesionDeMatches(QObject *parent)
    : QObject(parent)
{
    m_compactado.setMaxThreadCount(1);
}

SesionDeMatches::~SesionDeMatches()
{
    m_compactado.waitForDone();
    if (!m_pendiente.isEmpty())
        guardar();
    QString causa;
    if (m_sinCompactar > 0 && !compactarDecisiones(m_rutaDecisiones, &causa))
        qWarning().noquote() << "No se pudo reescribir" << m_rutaDecisiones << "-" << causa;
}

void SesionDeMatches::fijarUmbralDeCompactado(qint64 bytes)
{
    umbralDeCompactado = bytes;
}

void SesionDeMatches::esperarCompactado()
{
    m_compactado.waitForDone();
}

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
            = apartarArchivoDecisiones(lectura.ilegible, &restauracion.causaApartado);
        // Never written over: what it holds may still be worth something. The file and
        // its journal go together: one without the other is not what was decided.
        const QString otro = lectura.ilegible == rutaDecisiones
            ? rutaDiarioDecisiones(rutaDecisiones)
            : rutaDecisiones;
        if (restauracion.apartadoComo.isEmpty()
            || (QFileInfo::exists(otro) && apartarArchivoDecisiones(otro).isEmpty()))
            m_rutaDecisiones.clear();
        return restauracion;
    }

    for (const DecisionesDeUsuario &guardadas : std::as_const(*lectura.usuarios)) {
        if (guardadas.nombre != nombres.at(indiceUsuarioPropio))
            continue;
        const DecisionesRestauradas restauradas
            = restaurarDecisiones(guardadas, m_perfilesNombrados, dioLike);
        m_listaLikes = restauradas.likes;
        for (const int indice : restauradas.matches)
            m_listaMatches.append(Match { indiceUsuarioPropio, indice });
        restauracion.matchesNuevos = restauradas.matchesNuevos;
        // Matches that came about while the program was not running are written down.
        for (const int indice : restauradas.matchesNuevos)
            anotar(CambioDeDecisiones::Tipo::Match, indice);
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
        anotar(CambioDeDecisiones::Tipo::Like, m_indiceMostrado);
        if (esMatchNuevo(m_indiceMostrado)) {
            m_listaMatches.append(Match { indiceUsuarioPropio, m_indiceMostrado });
            anotar(CambioDeDecisiones::Tipo::Match, m_indiceMostrado);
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
        if (m_listaLikes.removeAll(m_indiceMostrado) > 0)
            anotar(CambioDeDecisiones::Tipo::Dislike, m_indiceMostrado);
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
        anotar(CambioDeDecisiones::Tipo::DeshacerLike, paso.indice);
        if (paso.hizoMatch) {
            m_listaMatches.removeLast();
            anotar(CambioDeDecisiones::Tipo::DeshacerMatch, paso.indice);
        }
    }
    for (const int posicion : paso.likesQuitados) {
        m_listaLikes.insert(posicion, paso.indice);
        anotar(CambioDeDecisiones::Tipo::LikeEn, paso.indice, posicion);
    }
    m_indiceMostrado = paso.indice;
    guardar();
    return true;
}

// Conversation files stay: only the likes and matches go.
void SesionDeMatches::olvidar()
{
    m_listaLikes.clear();
    m_listaMatches.clear();
    m_pasos.clear();
    anotar(CambioDeDecisiones::Tipo::Olvidar, indiceUsuarioPropio);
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

void SesionDeMatches::anotar(CambioDeDecisiones::Tipo tipo, int indice, int posicion)
{
    if (m_rutaDecisiones.isEmpty())
        return;
    m_pendiente
        += lineaDiario(CambioDeDecisiones { m_perfilesNombrados.at(indiceUsuarioPropio).nombre,
            tipo, m_perfilesNombrados.at(indice), posicion });
}

// The changes not yet written go into the journal: the cost of one decision, whatever
// the file holds. A failure is said every time; the changes wait for the next write.
void SesionDeMatches::guardar()
{
    if (m_rutaDecisiones.isEmpty() || m_pendiente.isEmpty())
        return;
    QString causa;
    if (!anotarDecisiones(m_rutaDecisiones, m_pendiente, &causa)) {
        m_fallando = true;
        emit guardadoFallido(m_rutaDecisiones, causa);
        return;
    }
    m_sinCompactar += m_pendiente.size();
    m_pendiente.clear();
    if (m_fallando) {
        m_fallando = false;
        emit guardadoRecuperado();
    }
    if (m_sinCompactar >= umbralDeCompactado)
        compactarAparte();
}

// The whole file is written on the worker; a decision taken meanwhile only waits for the
// lock while the worker reads the files or renames the new one into place.
void SesionDeMatches::compactarAparte()
{
    if (m_compactado.activeThreadCount() > 0)
        return;
    m_sinCompactar = 0;
    const QString ruta = m_rutaDecisiones;
    m_compactado.start([ruta] {
        QString causa;
        if (!compactarDecisiones(ruta, &causa))
            qWarning().noquote() << "No se pudo reescribir" << ruta << "-" << causa;
    });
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
