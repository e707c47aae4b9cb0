// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LECTURA_H
#define LECTURA_H

#include "sesion.h"

#include <QString>

class Usuario;

// What a screen reader says of the card: its accessible name ("Perfil de" and the name),
// its description (what the own user has decided of the student, degree, interests, one
// sentence each), read after the name when the focus comes, and the whole card in one
// line, name first, which is announced when the card changes.
QString nombreDeLaTarjeta(const Usuario &usuario);
QString descripcionDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado);
QString lecturaDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado);

#endif
