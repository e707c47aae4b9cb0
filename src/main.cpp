// SPDX-License-Identifier: GPL-3.0-or-later
#include "escritorio.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    presentarseAlEscritorio();
    MainWindow ventana;
    ventana.show();
    return app.exec();
}
