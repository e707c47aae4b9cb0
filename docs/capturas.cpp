// Takes the README's pictures of the real windows. Run it through
// scripts/capturas, which starts it under Xvfb; it writes PNG files into the
// folder given as its argument.
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
QString carpeta;

void esperar(int ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// Grabs the screen area that the given windows cover.
void capturar(const QString &nombre, const QList<QWidget *> &ventanas)
{
    QRect zona;
    for (QWidget *ventana : ventanas)
        zona |= ventana->frameGeometry();
    const QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0, zona.x(), zona.y(),
                                                                         zona.width(), zona.height());
    const QString ruta = QDir(carpeta).filePath(nombre);
    if (!imagen.save(ruta))
        std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
    else
        std::printf("%s\n", qPrintable(ruta));
}

// Runs `accion`, which opens a modal box; grabs it together with `fondo`, then presses Ok.
void capturarCaja(const QString &nombre, QWidget *fondo, const std::function<void()> &accion)
{
    QTimer::singleShot(400, [=] {
        QWidget *caja = QApplication::activeModalWidget();
        if (!caja)
            return;
        capturar(nombre, {fondo, caja});
        if (auto *mensaje = qobject_cast<QMessageBox *>(caja))
            mensaje->buttons().first()->click();
    });
    accion();
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    MainWindow ventana;
    ventana.move(0, 0);
    ventana.show();
    esperar(500);
    capturar(QStringLiteral("ventana-principal.png"), {&ventana});

    // The third sample profile has already liked the own user.
    auto *dislike = ventana.findChild<QPushButton *>(QStringLiteral("botonDislike"));
    auto *like = ventana.findChild<QPushButton *>(QStringLiteral("botonLike"));
    dislike->click();
    dislike->click();
    esperar(200);
    capturarCaja(QStringLiteral("match.png"), &ventana, [&] { like->click(); });
    esperar(200);

    return 0;
}
