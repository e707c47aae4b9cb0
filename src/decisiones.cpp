// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions file and its journal as bytes: reading, writing, applying the journal.
#include "decisiones.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>

namespace {
// Turns each own user's likes and matches into JSON and back, in two forms: a whole snapshot and a
// journal of one-line changes. On loading, decisionesConDiario takes a parsed snapshot, picks the
// journal lines it does not yet hold and replays them over its users. restaurarDecisiones then
// maps the names to positions in the current profile list, and decisionesParaGuardar maps them
// back, carrying along students the list lacks. The functions share no mutable state; what ties
// them is the key names, the table of change names and the rule that a student is a name plus its
// occurrence number.
const QString claveFormato = QStringLiteral("formato");
const QString claveUsuarios = QStringLiteral("usuarios");
const QString claveNombre = QStringLiteral("nombre");
const QString claveLikes = QStringLiteral("likes");
const QString claveMatches = QStringLiteral("matches");
const QString claveVez = QStringLiteral("vez");
const QString claveDiario = QStringLiteral("diario");
const QString claveFicha = QStringLiteral("ficha");
const QString claveBytes = QStringLiteral("bytes");
const QString claveUsuario = QStringLiteral("usuario");
const QString claveCambio = QStringLiteral("cambio");
const QString clavePosicion = QStringLiteral("posicion");

using Tipo = CambioDeDecisiones::Tipo;
// Read in both directions, by lineaDiario to write a change and by leerCambio to recognise one. A
// Tipo without a row here would be written with no "cambio", and reading would then drop that
// line.
const QList<QPair<Tipo, QString>> nombresDeCambios { { Tipo::Like, QStringLiteral("like") },
    { Tipo::LikeEn, QStringLiteral("likeEn") }, { Tipo::Dislike, QStringLiteral("dislike") },
    { Tipo::DeshacerLike, QStringLiteral("deshacerLike") },
    { Tipo::Match, QStringLiteral("match") },
    { Tipo::DeshacerMatch, QStringLiteral("deshacerMatch") },
    { Tipo::Olvidar, QStringLiteral("olvidar") } };

// Accepts whole numbers from 1 to the largest int. The range is tested before the cast because
// converting an out-of-range double to int is undefined; 2.5 passes the range but fails as 2.5 !=
// 2.
bool esEnteroPositivo(const QJsonValue &valor)
{
    if (!valor.isDouble())
        return false;
    const double numero = valor.toDouble();
    return numero >= 1 && numero <= std::numeric_limits<int>::max() && numero == int(numero);
}

// An absent member gives an empty list, while a wrong type gives nullopt, so callers can tell
// "none" from "malformed". One bad element rejects the whole list.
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
        // The reader fills in 1 when "vez" is absent, so leaving it out loses nothing.
        if (perfil.vez != 1)
            objeto.insert(claveVez, perfil.vez);
        lista.append(objeto);
    }
    return lista;
}
}

std::optional<QList<DecisionesDeUsuario>> leerDecisiones(const QByteArray &contenido)
{
    std::optional<InstantaneaDecisiones> instantanea = leerInstantaneaDecisiones(contenido);
    if (!instantanea)
        return std::nullopt;
    return std::move(instantanea->usuarios);
}

std::optional<InstantaneaDecisiones> leerInstantaneaDecisiones(const QByteArray &contenido)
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
        // toObject() gives an empty object for an element of another type, so the lookups above
        // are harmless and the rejection can wait until here. A single bad user refuses the whole
        // file rather than loading part of it.
        if (!elemento.isObject() || !nombre.isString() || !likes || !matches)
            return std::nullopt;
        leidos.append(DecisionesDeUsuario { nombre.toString(), *likes, *matches });
    }
    InstantaneaDecisiones instantanea { leidos, {}, 0 };
    // What names the journal is only a hint: without it the whole journal is applied.
    const QJsonObject diario = raiz.value(claveDiario).toObject();
    const QJsonValue bytes = diario.value(claveBytes);
    // Both members count or neither does. A count of 0 fails the test and leaves the ficha empty,
    // which still ends in replaying from byte 0.
    if (diario.value(claveFicha).isString() && esEnteroPositivo(bytes)) {
        instantanea.ficha = diario.value(claveFicha).toString().toLatin1();
        instantanea.bytes = qint64(bytes.toDouble());
    }
    return instantanea;
}

QByteArray escribirDecisiones(const QList<DecisionesDeUsuario> &usuarios)
{
    return escribirInstantaneaDecisiones(InstantaneaDecisiones { usuarios, {}, 0 });
}

QByteArray escribirInstantaneaDecisiones(const InstantaneaDecisiones &instantanea)
{
    const QList<DecisionesDeUsuario> &usuarios = instantanea.usuarios;
    QJsonArray lista;
    for (const DecisionesDeUsuario &usuario : usuarios) {
        lista.append(QJsonObject { { claveNombre, usuario.nombre },
            { claveLikes, escribirPerfiles(usuario.likes) },
            { claveMatches, escribirPerfiles(usuario.matches) } });
    }
    QJsonObject raiz { { claveFormato, formatoDecisiones }, { claveUsuarios, lista } };
    if (!instantanea.ficha.isEmpty()) {
        raiz.insert(claveDiario,
            QJsonObject { { claveFicha, QString::fromLatin1(instantanea.ficha) },
                { claveBytes, double(instantanea.bytes) } });
    }
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

QByteArray cabeceraDiario(const QByteArray &ficha)
{
    const QJsonObject cabecera { { claveDiario, 1 }, { claveFicha, QString::fromLatin1(ficha) } };
    // Compact JSON holds no raw line breaks, since those inside strings are escaped. The added
    // '\n' is thus the one line end, which leerDiario relies on to split the journal.
    return QJsonDocument(cabecera).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray lineaDiario(const CambioDeDecisiones &cambio)
{
    QJsonObject objeto { { claveUsuario, cambio.usuario } };
    for (const auto &[tipo, nombre] : nombresDeCambios) {
        if (tipo == cambio.tipo)
            objeto.insert(claveCambio, nombre);
    }
    // Olvidar concerns the user alone, so no student is written; leerCambio likewise returns
    // before looking for one.
    if (cambio.tipo != Tipo::Olvidar) {
        objeto.insert(claveNombre, cambio.perfil.nombre);
        if (cambio.perfil.vez != 1)
            objeto.insert(claveVez, cambio.perfil.vez);
    }
    if (cambio.tipo == Tipo::LikeEn)
        objeto.insert(clavePosicion, cambio.posicion);
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact) + '\n';
}

namespace {
// Gives nullopt for a line that is not a change. Broken JSON needs no test of its own: it yields
// an empty object, whose "usuario" is not a string.
std::optional<CambioDeDecisiones> leerCambio(QByteArrayView linea)
{
    const QJsonDocument documento = QJsonDocument::fromJson(linea.toByteArray());
    const QJsonObject objeto = documento.object();
    const QJsonValue usuario = objeto.value(claveUsuario);
    const QJsonValue nombre = objeto.value(claveNombre);
    const QJsonValue vez = objeto.value(claveVez);
    if (!usuario.isString())
        return std::nullopt;
    CambioDeDecisiones cambio;
    cambio.usuario = usuario.toString();
    const QString tipo = objeto.value(claveCambio).toString();
    bool conocido = false;
    for (const auto &[valor, nombreDeTipo] : nombresDeCambios) {
        if (nombreDeTipo == tipo) {
            cambio.tipo = valor;
            conocido = true;
        }
    }
    if (!conocido)
        return std::nullopt;
    if (cambio.tipo == Tipo::Olvidar)
        return cambio;
    if (!nombre.isString() || (!vez.isUndefined() && !esEnteroPositivo(vez)))
        return std::nullopt;
    cambio.perfil = PerfilNombrado { nombre.toString(), vez.isUndefined() ? 1 : vez.toInt() };
    if (cambio.tipo == Tipo::LikeEn) {
        const QJsonValue posicion = objeto.value(clavePosicion);
        // Position 0 is valid but esEnteroPositivo refuses it, hence the separate test. A missing
        // or non-numeric value becomes -1 here, fails both tests and drops the line.
        if (posicion.toDouble(-1) != 0 && !esEnteroPositivo(posicion))
            return std::nullopt;
        cambio.posicion = posicion.toInt();
    }
    return cambio;
}

// Undoes the latest addition: taking Ana from [Ana, Mateo, Ana] leaves [Ana, Mateo]. A student not
// in the list changes nothing.
void quitarUltimo(QList<PerfilNombrado> &lista, const PerfilNombrado &perfil)
{
    const qsizetype posicion = lista.lastIndexOf(perfil);
    if (posicion >= 0)
        lista.removeAt(posicion);
}
}

// Walks the journal line by line, with `desde` compared to the byte where each line starts. The
// first line is parsed for its ficha even when `desde` lies beyond it. A line that leerCambio
// refuses is skipped and the walk goes on.
LecturaDiario leerDiario(const QByteArray &contenido, qint64 desde)
{
    LecturaDiario lectura;
    qsizetype inicio = 0;
    bool primera = true;
    while (inicio < contenido.size()) {
        const qsizetype fin = contenido.indexOf('\n', inicio);
        if (fin < 0)
            break; // torn
        const QByteArrayView linea(contenido.constData() + inicio, fin - inicio);
        if (primera) {
            const QJsonObject cabecera = QJsonDocument::fromJson(linea.toByteArray()).object();
            if (cabecera.value(claveDiario).toInt() == 1 && cabecera.value(claveFicha).isString())
                lectura.ficha = cabecera.value(claveFicha).toString().toLatin1();
        }
        // A first line that named the journal is not a change. One without a ficha is still tried
        // as a change, so a journal lacking its header keeps its first decision.
        if (inicio >= desde && !(primera && !lectura.ficha.isEmpty())) {
            if (const std::optional<CambioDeDecisiones> cambio = leerCambio(linea))
                lectura.cambios.append(*cambio);
        }
        primera = false;
        inicio = fin + 1;
    }
    return lectura;
}

void aplicarCambios(QList<DecisionesDeUsuario> &usuarios, const QList<CambioDeDecisiones> &cambios)
{
    QHash<QString, qsizetype> posiciones;
    // Goes backwards because insert overwrites: with one name at 0 and 3, index 0 is stored last
    // and wins. Changes thus reach the first entry of a name, the same one conDecisiones replaces.
    for (qsizetype i = usuarios.size() - 1; i >= 0; --i)
        posiciones.insert(usuarios.at(i).nombre, i);
    // Users named by some change. The final pass removes just these when empty, so an entry that
    // was already empty and is not mentioned stays.
    QSet<qsizetype> tocados;
    for (const CambioDeDecisiones &cambio : cambios) {
        auto encontrado = posiciones.constFind(cambio.usuario);
        if (encontrado == posiciones.constEnd()) {
            usuarios.append(DecisionesDeUsuario { cambio.usuario, {}, {} });
            encontrado = posiciones.insert(cambio.usuario, usuarios.size() - 1);
        }
        tocados.insert(*encontrado);
        // Taken after the append above, which may move the list's storage. The stored indices stay
        // valid through the loop because entries are added at the end and none is removed until it
        // finishes.
        DecisionesDeUsuario &usuario = usuarios[*encontrado];
        switch (cambio.tipo) {
        case Tipo::Like:
            usuario.likes.append(cambio.perfil);
            break;
        case Tipo::LikeEn:
            // The position comes from the journal and may exceed the current list, so it is
            // clamped: 5 in a list of 2 inserts at 2, the end.
            usuario.likes.insert(
                qBound(qsizetype(0), qsizetype(cambio.posicion), usuario.likes.size()),
                cambio.perfil);
            break;
        case Tipo::Dislike:
            // Withdraws every like of the student, unlike DeshacerLike, which takes back one.
            usuario.likes.removeAll(cambio.perfil);
            break;
        case Tipo::DeshacerLike:
            quitarUltimo(usuario.likes, cambio.perfil);
            break;
        case Tipo::Match:
            usuario.matches.append(cambio.perfil);
            break;
        case Tipo::DeshacerMatch:
            quitarUltimo(usuario.matches, cambio.perfil);
            break;
        case Tipo::Olvidar:
            // The emptied entry stays in place for now, so a later like in the same batch refills
            // it without changing the user's order.
            usuario.likes.clear();
            usuario.matches.clear();
            break;
        }
    }
    // Backwards, so a removal does not shift the indices still to be compared with tocados. With 1
    // and 2 both emptied, removing 1 first would move the other to 1 and it would be missed.
    for (qsizetype i = usuarios.size() - 1; i >= 0; --i) {
        if (tocados.contains(i) && usuarios.at(i).likes.isEmpty()
            && usuarios.at(i).matches.isEmpty())
            usuarios.removeAt(i);
    }
}

// Replaying a line the snapshot already holds would, for a like, add it twice, so the starting
// byte matters. The header is read alone first, because its ficha decides whether `bytes` refers
// to this journal.
QList<DecisionesDeUsuario> decisionesConDiario(
    const InstantaneaDecisiones &instantanea, const QByteArray &diario)
{
    const qsizetype finCabecera = diario.indexOf('\n');
    // With no line end, indexOf gives -1 and left(0) is empty, so the ficha comes out empty too.
    const LecturaDiario cabecera = leerDiario(diario.left(finCabecera + 1));
    const LecturaDiario lectura
        = leerDiario(diario, cabecera.ficha == instantanea.ficha ? instantanea.bytes : 0);
    QList<DecisionesDeUsuario> usuarios = instantanea.usuarios;
    aplicarCambios(usuarios, lectura.cambios);
    return usuarios;
}

QList<PerfilNombrado> nombrarPerfiles(const QStringList &nombres)
{
    QHash<QString, int> vecesVisto;
    QList<PerfilNombrado> perfiles;
    perfiles.reserve(nombres.size());
    // A new name starts at 0 and is raised before use: Ana, Mateo, Ana become (Ana, 1), (Mateo,
    // 1), (Ana, 2).
    for (const QString &nombre : nombres)
        perfiles.append(PerfilNombrado { nombre, ++vecesVisto[nombre] });
    return perfiles;
}

// Matches are restored before likes are examined, so conMatch already holds the old ones when new
// matches are sought.
DecisionesRestauradas restaurarDecisiones(const DecisionesDeUsuario &decisiones,
    const QList<PerfilNombrado> &perfiles, const QList<bool> &dioLike)
{
    // Positions of each name in list order, so entry vez - 1 is the wanted student. With Ana at 0
    // and 2, (Ana, 2) finds 2, while (Ana, 1) finds 0 and counts as absent. An unknown name or too
    // large a vez gives -1.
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
    // New matches go after the restored ones, so the counts kept with absent matches still hold.
    // Adding to conMatch makes a student liked twice match once.
    for (const int indice : std::as_const(restauradas.likes)) {
        if (dioLike.value(indice) && !conMatch.contains(indice)) {
            conMatch.insert(indice);
            restauradas.matches.append(indice);
            restauradas.matchesNuevos.append(indice);
        }
    }
    return restauradas;
}

// Expects every position to lie within perfiles, and matchesAusentes in ascending order of its
// counts, as restaurarDecisiones builds it.
DecisionesDeUsuario decisionesParaGuardar(const QList<PerfilNombrado> &perfiles,
    const QList<int> &likes, const QList<int> &matches, const QList<PerfilNombrado> &likesAusentes,
    const QList<QPair<int, PerfilNombrado>> &matchesAusentes)
{
    DecisionesDeUsuario decisiones;
    decisiones.nombre = perfiles.value(0).nombre;
    // Absent likes carry no place of their own, so they are put ahead of the present ones.
    decisiones.likes = likesAusentes;
    for (const int indice : likes)
        decisiones.likes.append(perfiles.at(indice));
    qsizetype ausente = 0;
    // Runs one step past the last match to write the absent ones left over. Matches [3, 5] with
    // Eva at 0, Leo at 1 and Sol at 2 give Eva, 3, Leo, 5, Sol. If matches have since shrunk, the
    // remaining absent ones still go out at the end.
    for (qsizetype i = 0; i <= matches.size(); ++i) {
        while (ausente < matchesAusentes.size()
            && (matchesAusentes.at(ausente).first <= i || i == matches.size()))
            decisiones.matches.append(matchesAusentes.at(ausente++).second);
        if (i < matches.size())
            decisiones.matches.append(perfiles.at(matches.at(i)));
    }
    return decisiones;
}

// Works on its own copy of the list and returns at the first entry of that name, so later
// duplicates stay as they were.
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
