// SPDX-License-Identifier: GPL-3.0-or-later
#include "decisiones.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>

namespace {
const QString claveFormato = QStringLiteral("formato");
const QString claveUsuarios = QStringLiteral("usuarios");
const QString claveNombre = QStringLiteral("nombre");
const QString claveLikes = QStringLiteral("likes");
const QString claveMatches = QStringLiteral("matches");
const QString claveVez = QStringLiteral("vez");

bool esEnteroPositivo(const QJsonValue &valor)
{
    if (!valor.isDouble())
        return false;
    const double numero = valor.toDouble();
    return numero >= 1 && numero <= std::numeric_limits<int>::max() && numero == int(numero);
}

std::optional<QList<PerfilNombrado>> leerPerfilesNombrados(const QJsonValue &valor)
{
    if (valor.isUndefined())
        return QList<PerfilNombrado>();
    if (!valor.isArray())
        return std::nullopt;
    QList<PerfilNombrado> perfiles;
    for (const QJsonValue &elemento : valor.toArray()) {
        const QJsonObject objeto = elemento.toObject();
        const QJsonValue nombre = objeto.value(claveNombre);
        const QJsonValue vez = objeto.value(claveVez);
        if (!elemento.isObject() || !nombre.isString()
            || (!vez.isUndefined() && !esEnteroPositivo(vez)))
            return std::nullopt;
        perfiles.append(PerfilNombrado { nombre.toString(), vez.isUndefined() ? 1 : vez.toInt() });
    }
    return perfiles;
}

QJsonArray escribirPerfiles(const QList<PerfilNombrado> &perfiles)
{
    QJsonArray lista;
    for (const PerfilNombrado &perfil : perfiles) {
        QJsonObject objeto { { claveNombre, perfil.nombre } };
        if (perfil.vez != 1)
            objeto.insert(claveVez, perfil.vez);
        lista.append(objeto);
    }
    return lista;
}
}

std::optional<QList<DecisionesDeUsuario>> leerDecisiones(const QByteArray &contenido)
{
    QJsonParseError error;
    const QJsonDocument documento = QJsonDocument::fromJson(contenido, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject raiz = documento.object();
    const QJsonValue formato = raiz.value(claveFormato);
    const QJsonValue usuarios = raiz.value(claveUsuarios);
    if (!formato.isDouble() || formato.toDouble() != formatoDecisiones || !usuarios.isArray())
        return std::nullopt;

    QList<DecisionesDeUsuario> leidos;
    for (const QJsonValue &elemento : usuarios.toArray()) {
        const QJsonObject objeto = elemento.toObject();
        const QJsonValue nombre = objeto.value(claveNombre);
        const auto likes = leerPerfilesNombrados(objeto.value(claveLikes));
        const auto matches = leerPerfilesNombrados(objeto.value(claveMatches));
        if (!elemento.isObject() || !nombre.isString() || !likes || !matches)
            return std::nullopt;
        leidos.append(DecisionesDeUsuario { nombre.toString(), *likes, *matches });
    }
    return leidos;
}

QByteArray escribirDecisiones(const QList<DecisionesDeUsuario> &usuarios)
{
    QJsonArray lista;
    for (const DecisionesDeUsuario &usuario : usuarios) {
        lista.append(QJsonObject { { claveNombre, usuario.nombre },
            { claveLikes, escribirPerfiles(usuario.likes) },
            { claveMatches, escribirPerfiles(usuario.matches) } });
    }
    const QJsonObject raiz { { claveFormato, formatoDecisiones }, { claveUsuarios, lista } };
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

QList<PerfilNombrado> nombrarPerfiles(const QStringList &nombres)
{
    QHash<QString, int> vecesVisto;
    QList<PerfilNombrado> perfiles;
    perfiles.reserve(nombres.size());
    for (const QString &nombre : nombres)
        perfiles.append(PerfilNombrado { nombre, ++vecesVisto[nombre] });
    return perfiles;
}

DecisionesRestauradas restaurarDecisiones(const DecisionesDeUsuario &decisiones,
    const QList<PerfilNombrado> &perfiles, const QList<bool> &dioLike)
{
    QHash<QString, QList<int>> posiciones;
    for (int i = 0; i < perfiles.size(); ++i)
        posiciones[perfiles.at(i).nombre].append(i);
    // The own user, at 0, is never liked nor matched.
    auto buscar = [&posiciones](const PerfilNombrado &perfil) {
        const int indice = posiciones.value(perfil.nombre).value(perfil.vez - 1, -1);
        return indice > 0 ? indice : -1;
    };

    DecisionesRestauradas restauradas;
    QSet<int> conMatch;
    for (const PerfilNombrado &match : decisiones.matches) {
        const int indice = buscar(match);
        if (indice < 0)
            restauradas.matchesAusentes.append({ int(restauradas.matches.size()), match });
        else if (!conMatch.contains(indice)) {
            conMatch.insert(indice);
            restauradas.matches.append(indice);
        }
    }
    for (const PerfilNombrado &like : decisiones.likes) {
        const int indice = buscar(like);
        if (indice < 0)
            restauradas.likesAusentes.append(like);
        else
            restauradas.likes.append(indice);
    }
    for (const int indice : std::as_const(restauradas.likes)) {
        if (dioLike.value(indice) && !conMatch.contains(indice)) {
            conMatch.insert(indice);
            restauradas.matches.append(indice);
            restauradas.matchesNuevos.append(indice);
        }
    }
    return restauradas;
}

DecisionesDeUsuario decisionesParaGuardar(const QList<PerfilNombrado> &perfiles,
    const QList<int> &likes, const QList<int> &matches, const QList<PerfilNombrado> &likesAusentes,
    const QList<QPair<int, PerfilNombrado>> &matchesAusentes)
{
    DecisionesDeUsuario decisiones;
    decisiones.nombre = perfiles.value(0).nombre;
    decisiones.likes = likesAusentes;
    for (const int indice : likes)
        decisiones.likes.append(perfiles.at(indice));
    qsizetype ausente = 0;
    for (qsizetype i = 0; i <= matches.size(); ++i) {
        while (ausente < matchesAusentes.size()
            && (matchesAusentes.at(ausente).first <= i || i == matches.size()))
            decisiones.matches.append(matchesAusentes.at(ausente++).second);
        if (i < matches.size())
            decisiones.matches.append(perfiles.at(matches.at(i)));
    }
    return decisiones;
}

QList<DecisionesDeUsuario> conDecisiones(
    QList<DecisionesDeUsuario> usuarios, const DecisionesDeUsuario &propias)
{
    const bool vacias = propias.likes.isEmpty() && propias.matches.isEmpty();
    for (qsizetype i = 0; i < usuarios.size(); ++i) {
        if (usuarios.at(i).nombre == propias.nombre) {
            if (vacias)
                usuarios.removeAt(i);
            else
                usuarios[i] = propias;
            return usuarios;
        }
    }
    if (!vacias)
        usuarios.append(propias);
    return usuarios;
}
