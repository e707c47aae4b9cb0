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
