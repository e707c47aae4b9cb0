// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LECTURA_H
#define LECTURA_H

#include "sesion.h"

#include <QString>

class Usuario;

// What a screen reader says of the card: its accessible name, short, and the whole card
// in one line (name, what the own user has decided of the student, degree, interests),
// which is what is spoken when the card changes under the focus.
QString nombreDeLaTarjeta(const Usuario &usuario);
QString lecturaDeLaTarjeta(const Usuario &usuario, SesionDeMatches::EstadoDePerfil estado);

#endif
