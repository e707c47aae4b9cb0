// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COMPROBAR_H
#define COMPROBAR_H

#include <cstdio>
#include <cstdlib>

// A broken property aborts, so that libFuzzer keeps the input that broke it.
inline void comprobar(bool cierto, const char *propiedad)
{
    if (!cierto) {
        std::fprintf(stderr, "property broken: %s\n", propiedad);
        std::abort();
    }
}

#endif
