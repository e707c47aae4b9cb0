// SPDX-License-Identifier: GPL-3.0-or-later
// Decides in a loop as a running program does, for the tests of kills and of two programs
// on the same data: decisor <decisions file> <own user> <label> <count> [compaction bytes].
// The profiles are the own user and "<label> 1" … "<label> <count>"; each is liked in
// turn, and "<n>" is printed once the n-th Like is written. Exit status: the number of
// failed saves.
#include "sesion.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments();
    if (argumentos.size() < 5)
        return 255;
    const QString &propio = argumentos.at(2);
    const int cantidad = argumentos.at(4).toInt();
    if (argumentos.size() > 5)
        SesionDeMatches::fijarUmbralDeCompactado(argumentos.at(5).toLongLong());
    QList<Usuario> usuarios { { propio, QString(), 20, false, {}, nullptr } };
    for (int i = 1; i <= cantidad; ++i)
        usuarios.append(
            { argumentos.at(3) + u' ' + QString::number(i), QString(), 20, false, {}, nullptr });
    int fallidos = 0;
    SesionDeMatches sesion;
    QObject::connect(&sesion, &SesionDeMatches::guardadoFallido, [&fallidos] { ++fallidos; });
    sesion.empezar(usuarios, argumentos.at(1));
    for (int i = 1; i <= cantidad; ++i) {
        sesion.siguiente();
        sesion.like();
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return qMin(fallidos, 254);
}
