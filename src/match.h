// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MATCH_H
#define MATCH_H

// A match of the own user with another student, as two positions in the
// main window's list of profiles.
struct Match
{
    int usuario1 = 0; // the own user
    int usuario2 = 0; // the matched student
};

#endif
