// SPDX-License-Identifier: GPL-3.0-or-later
// The start's deadlines, which tests shorten.
#include "plazos.h"

namespace {
PlazosDeArranque vigentes;
}

const PlazosDeArranque &PlazosDeArranque::actuales()
{
    return vigentes;
}

void PlazosDeArranque::fijar(const PlazosDeArranque &plazos)
{
    vigentes = plazos;
}
