// SPDX-License-Identifier: GPL-3.0-or-later
#include "eleccionperfiles.h"
#include "escritorio.h"
#include "idioma.h"
#include "programa.h"
#include "teclascompuestas.h"

#include <QApplication>

// Sets up Qt's application object before anything that needs it, then shows the program and runs
// the event loop.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    presentarseAlEscritorio();
#ifdef Q_OS_WIN
    // Qt keeps only a pointer to the filter, so it must live as long as the event loop.
    FiltroTeclasCompuestas teclasCompuestas;
    app.installNativeEventFilter(&teclasCompuestas);
    cargarFuenteDeEmoji(
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/NotoColorEmoji.ttf"));
#endif
    instalarTraduccionDeQt(app);
    Programa programa(perfilesDelArranque(app.arguments()));
    programa.mostrar();
    return app.exec();
}
