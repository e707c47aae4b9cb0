// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATOSDEPRUEBA_H
#define DATOSDEPRUEBA_H

// What the tests, the bench and the fuzzers build their profile files and chats from. Header
// only, so that the bench and the fuzzers need not link the tests' support library (whose
// start-up puts a program into Qt's test mode).

#include "usuario.h"

#include <QByteArray>
#include <QString>

// The header line of a profile file, without its line end: each test says which it writes.
inline const QByteArray cabeceraPerfiles = "Nombre,Carrera,Edad,DioLike,Intereses,Imagen";

// The own user and the match of the chat tests, without photos: their conversation file is
// chat_aa_dd_bb_cc.txt.
inline Usuario usuarioPropioDePrueba()
{
    return Usuario(QStringLiteral("Bb Cc"), QStringLiteral("Informática"), 22, false, QString());
}

inline Usuario usuarioMatchDePrueba()
{
    return Usuario(QStringLiteral("Aa Dd"), QStringLiteral("Medicina"), 21, true, QString());
}

#endif
