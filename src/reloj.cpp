// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one clock: the system's time, or the time a test set.
#include "reloj.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Read from the photo threads too, hence the lock.
QMutex cerrojo;
QDateTime fijadoEn;
}

QDateTime Reloj::ahora()
{
    {
        QMutexLocker bloqueo(&cerrojo);
        if (fijadoEn.isValid())
            return fijadoEn;
    }
    return QDateTime::currentDateTime();
}

QDate Reloj::hoy()
{
    return ahora().date();
}

void Reloj::fijar(const QDateTime &momento)
{
    QMutexLocker bloqueo(&cerrojo);
    fijadoEn = momento;
}

void Reloj::avanzar(qint64 milisegundos)
{
    QMutexLocker bloqueo(&cerrojo);
    if (fijadoEn.isValid())
        fijadoEn = fijadoEn.addMSecs(milisegundos);
}

void Reloj::soltar()
{
    QMutexLocker bloqueo(&cerrojo);
    fijadoEn = QDateTime();
}

bool Reloj::fijado()
{
    QMutexLocker bloqueo(&cerrojo);
    return fijadoEn.isValid();
}
