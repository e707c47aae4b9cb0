// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RELOJ_H
#define RELOJ_H

#include <QDate>
#include <QDateTime>

// The one clock the program reads "now" and "today" from. It runs with the system's
// clock unless a test has set it: then it stands still at the time set, until the test
// moves it on or lets it run again.
class Reloj
{
public:
    static QDateTime ahora();
    static QDate hoy();

    // For tests: the clock stands at `momento` (local time) until moved or released.
    static void fijar(const QDateTime &momento);
    // For tests: a clock that was set moves on by `milisegundos`.
    static void avanzar(qint64 milisegundos);
    // For tests: the clock runs with the system's again.
    static void soltar();
    static bool fijado();

private:
    Reloj() = delete;
};

#endif
