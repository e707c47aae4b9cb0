// SPDX-License-Identifier: GPL-3.0-or-later
#include "escritorio.h"
#include "idioma.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    presentarseAlEscritorio();
#ifdef Q_OS_WIN
    cargarFuenteDeEmoji(
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/NotoColorEmoji.ttf"));
#endif
    instalarTraduccionDeQt(app);
    MainWindow ventana;
    ventana.show();
    return app.exec();
}
