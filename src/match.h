// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MATCH_H
#define MATCH_H

// A match of the own user with another student, as two positions in the main window's
// list of profiles (listaUsuarios()). The members hold positions, not users; their names
// are kept as the window's callers know them.
struct Match
{
    int usuario1 = 0; // the own user's position
    int usuario2 = 0; // the matched student's position
};

#endif
