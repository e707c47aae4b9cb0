// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLAZOS_H
#define PLAZOS_H

// How the main window's start waits for its first photos. Values, so that tests can make
// them short and see the same order of events in a fraction of the time.
struct PlazosDeArranque
{
    // After this long a card's photo still on its way gives way to the placeholder (it
    // may still come), and the start opens the window without it.
    int esperaFotoMs = 4000;
    // A start that waits longer than this for its first photo shows its progress.
    int esperaSinDialogoMs = 500;
    // Cards ahead of the shown one whose photos are decoded in the background.
    int fotosAnticipadas = 4;
    // Rows of a profile file read before the window opens; a longer file is read whole on a
    // worker once the first card is painted, or at once when a decision needs it sooner.
    int perfilesAntesDeLaVentana = 200;

    static const PlazosDeArranque &actuales();
    // For tests: the values every window made from now on uses; PlazosDeArranque() puts
    // the program's back.
    static void fijar(const PlazosDeArranque &plazos);
};

#endif
