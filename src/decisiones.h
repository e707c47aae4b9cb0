// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DECISIONES_H
#define DECISIONES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The decisions file: the likes and matches of each own user, kept between runs.
// Plain functions over bytes and names, so they are tested and fuzzed without a window.
//
// The file is UTF-8 JSON:
//
//     {
//         "formato": 1,
//         "usuarios": [
//             {
//                 "nombre": "Lucía Fernández",
//                 "likes": [ { "nombre": "Ana Ruiz" }, { "nombre": "Mateo Rojas", "vez": 2 } ],
//                 "matches": [ { "nombre": "Mateo Rojas", "vez": 2 } ]
//             }
//         ]
//     }
//
// "nombre" of a user is the own user's name (the first profile of the profile file).
// A student is named by "nombre" and "vez": the vez-th profile of that name in the
// profile file (1 when left out), so that two students of one name stay apart.
// Likes and matches are in the order they were given and made.
//
// Beside it, the journal `decisiones.json.diario` holds the decisions taken since the
// file was last written whole, one line each, appended as they are taken (so that a
// decision costs the same however many are kept). Its first line names it:
//
//     {"diario":1,"ficha":"9f1c…"}
//     {"usuario":"Lucía Fernández","cambio":"like","nombre":"Ana Ruiz"}
//     {"usuario":"Lucía Fernández","cambio":"match","nombre":"Mateo Rojas","vez":2}
//     {"usuario":"Lucía Fernández","cambio":"likeEn","nombre":"Ana Ruiz","posicion":0}
//
// "cambio" is one of: "like" (a like added last), "likeEn" (a like put back at
// "posicion", as undoing a Dislike does), "dislike" (every like of the student withdrawn),
// "deshacerLike" (the last like of the student taken back), "match", "deshacerMatch" (the
// last match with the student taken back), "olvidar" (every like and match of the user
// gone; no "nombre"). A line that cannot be read as one, such as a last line torn by a
// crash, is passed over.
//
// The whole file says how much of the journal it already holds:
//
//     "diario": { "ficha": "9f1c…", "bytes": 4096 }
//
// so that its journal's lines from byte 4096 on are applied to it when its "ficha" is the
// journal's, and every line of the journal when it is not (a newer journal, started after
// this file was written). A file without "diario" (an older one) takes the whole journal.

// One student of the profile file, by name.
struct PerfilNombrado
{
    QString nombre;
    int vez = 1;

    bool operator==(const PerfilNombrado &otro) const
    {
        return nombre == otro.nombre && vez == otro.vez;
    }
};

// The decisions of one own user.
struct DecisionesDeUsuario
{
    QString nombre;
    QList<PerfilNombrado> likes;
    QList<PerfilNombrado> matches;

    bool operator==(const DecisionesDeUsuario &otro) const
    {
        return nombre == otro.nombre && likes == otro.likes && matches == otro.matches;
    }
};

inline constexpr int formatoDecisiones = 1;

// The file's users, in the file's order. Nothing when the bytes are not such a file:
// not JSON, another "formato", or a member of the wrong type.
std::optional<QList<DecisionesDeUsuario>> leerDecisiones(const QByteArray &contenido);

// The whole file for these users; leerDecisiones reads it back as it was given.
QByteArray escribirDecisiones(const QList<DecisionesDeUsuario> &usuarios);

// The whole file with how much of the journal it holds.
struct InstantaneaDecisiones
{
    QList<DecisionesDeUsuario> usuarios;
    QByteArray ficha; // the journal's, empty when the file names none
    qint64 bytes = 0; // how much of that journal the file holds

    bool operator==(const InstantaneaDecisiones &otra) const
    {
        return usuarios == otra.usuarios && ficha == otra.ficha && bytes == otra.bytes;
    }
};
std::optional<InstantaneaDecisiones> leerInstantaneaDecisiones(const QByteArray &contenido);
QByteArray escribirInstantaneaDecisiones(const InstantaneaDecisiones &instantanea);

// One line of the journal.
struct CambioDeDecisiones
{
    enum class Tipo { Like, LikeEn, Dislike, DeshacerLike, Match, DeshacerMatch, Olvidar };
    QString usuario;
    Tipo tipo = Tipo::Like;
    PerfilNombrado perfil;
    int posicion = 0;

    bool operator==(const CambioDeDecisiones &otro) const
    {
        return usuario == otro.usuario && tipo == otro.tipo
            && (tipo == Tipo::Olvidar || perfil == otro.perfil) && posicion == otro.posicion;
    }
};

// The journal's first line, naming it by `ficha` (letters and digits).
QByteArray cabeceraDiario(const QByteArray &ficha);
// One change as a whole line of the journal, its line end included.
QByteArray lineaDiario(const CambioDeDecisiones &cambio);

struct LecturaDiario
{
    QByteArray ficha; // empty when the first line names no journal
    QList<CambioDeDecisiones> cambios;
};
// The journal's changes in lines that start at or after byte `desde` (whole lines only:
// a last line without its line end is torn, and passed over).
LecturaDiario leerDiario(const QByteArray &contenido, qint64 desde = 0);

// `usuarios` with `cambios` applied in order; an own user left with no like and no match
// by them leaves no entry, and a change for an own user with none makes one.
void aplicarCambios(QList<DecisionesDeUsuario> &usuarios, const QList<CambioDeDecisiones> &cambios);

// The decisions the file and its journal hold together.
QList<DecisionesDeUsuario> decisionesConDiario(
    const InstantaneaDecisiones &instantanea, const QByteArray &diario);

// Every profile of the profile file by name: entry i names the profile at i of `nombres`
// (the profiles' names, in the file's order).
QList<PerfilNombrado> nombrarPerfiles(const QStringList &nombres);

// Decisions put back into positions of the profile file. The own user is at 0.
struct DecisionesRestauradas
{
    QList<int> likes;
    QList<int> matches;
    // Matches made now: students liked before who have since liked the own user.
    QList<int> matchesNuevos;
    // What names no student of the file: kept, to be written back.
    QList<PerfilNombrado> likesAusentes;
    // Each with the number of restored matches ahead of it, so it keeps its place.
    QList<QPair<int, PerfilNombrado>> matchesAusentes;
};

// Puts `decisiones` back against the profiles now in the file (`perfiles`, as
// nombrarPerfiles names them, and whether each has liked the own user). A match stays a match; a
// student named twice among the matches is one match. Each like of a student who has liked the own
// user and has no match yet makes a new one, in the order of the likes.
DecisionesRestauradas restaurarDecisiones(const DecisionesDeUsuario &decisiones,
    const QList<PerfilNombrado> &perfiles, const QList<bool> &dioLike);

// The decisions of the own user `perfiles[0]` to write, from the likes and matches as
// positions in `perfiles`, with the absent ones that were restored kept in their places.
DecisionesDeUsuario decisionesParaGuardar(const QList<PerfilNombrado> &perfiles,
    const QList<int> &likes, const QList<int> &matches, const QList<PerfilNombrado> &likesAusentes,
    const QList<QPair<int, PerfilNombrado>> &matchesAusentes);

// `usuarios` with the first entry of `propias.nombre` replaced by `propias`, or `propias`
// added at the end; an own user with no like and no match leaves no entry.
QList<DecisionesDeUsuario> conDecisiones(
    QList<DecisionesDeUsuario> usuarios, const DecisionesDeUsuario &propias);

#endif
