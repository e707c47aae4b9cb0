// SPDX-License-Identifier: GPL-3.0-or-later
#include "escritorio.h"
#include "idioma.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    presentarseAlEscritorio();
    instalarTraduccionDeQt(app);
    MainWindow ventana;
    ventana.show();
    return app.exec();
}
