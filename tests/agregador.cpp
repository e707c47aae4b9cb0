// SPDX-License-Identifier: GPL-3.0-or-later
// Appends messages to a conversation file as a running program does, for the test of two
// programs appending at once: agregador <file> <label> <count>. Each message is
// "<label> <n>"; the exit status is the number of messages that could not be saved.
#include "archivochat.h"
#include "conversacion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments();
    if (argumentos.size() != 4)
        return 255;
    const QString &archivo = argumentos.at(1);
    const int cantidad = argumentos.at(3).toInt();
    int fallidos = 0;
    for (int i = 0; i < cantidad; ++i) {
        const QString texto = argumentos.at(2) + u' ' + QString::number(i);
        const QByteArray linea
            = lineaConversacion(true, QDateTime::currentDateTime(), texto).toUtf8();
        if (!guardarEnArchivoConversacion(archivo, linea))
            ++fallidos;
    }
    return qMin(fallidos, 254);
}
