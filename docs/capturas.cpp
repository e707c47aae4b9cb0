// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's pictures of the real windows. Run it through
// scripts/capturas, which starts it under Xvfb; it writes PNG files into the
// folder given as its argument.
#include "archivocompartido.h"
#include "chatwindow.h"
#include "conversacion.h"
#include "mainwindow.h"
#include "reloj.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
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
    const QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(
        0, zona.x(), zona.y(), zona.width(), zona.height());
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
        capturar(nombre, { fondo, caja });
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
    capturar(QStringLiteral("ventana-principal.png"), { &ventana });

    // The third sample profile has already liked the own user.
    auto *dislike = ventana.findChild<QPushButton *>(QStringLiteral("botonDislike"));
    auto *like = ventana.findChild<QPushButton *>(QStringLiteral("botonLike"));
    dislike->click();
    dislike->click();
    esperar(200);
    capturarCaja(QStringLiteral("match.png"), &ventana, [&] { like->click(); });
    esperar(200);
    // And the next one too, for a list of two.
    QTimer::singleShot(300, [] {
        if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            caja->buttons().first()->click();
    });
    like->click();
    esperar(200);

    // An earlier conversation with her, as the conversation file keeps it.
    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QFile archivo(nombreArchivoPorNombres(usuarios.at(0).nombre(), usuarios.at(2).nombre()));
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QDateTime ayer = QDateTime(QDate::currentDate().addDays(-1), QTime(21, 4));
        archivo.write(
            lineaConversacion(false, ayer, "¡Hola! Vi que también te gusta el debate 🎤").toUtf8());
        archivo.write(lineaConversacion(true, ayer.addSecs(120), "¡Sí! ¿Vienes al club del jueves?")
                          .toUtf8());
        archivo.write(
            lineaConversacion(false, ayer.addSecs(180), "Claro, allí nos vemos.\nLlevo los apuntes")
                .toUtf8());
        archivo.close();
    }

    // The matches list, then a click on the match.
    auto *verMatches = ventana.findChild<QPushButton *>(QStringLiteral("btnVerMatches"));
    auto elegirMatch = [&](bool tomarCaptura) {
        QTimer::singleShot(400, [&, tomarCaptura] {
            QWidget *dialogo = QApplication::activeModalWidget();
            auto *lista = dialogo ? dialogo->findChild<QListWidget *>() : nullptr;
            if (!lista)
                return;
            if (tomarCaptura)
                capturar(QStringLiteral("lista-matches.png"), { &ventana, dialogo });
            emit lista->itemClicked(lista->item(0));
        });
        verMatches->click();
        esperar(300);
        const auto chats = ventana.findChildren<ChatWindow *>();
        return chats.isEmpty() ? nullptr : chats.last();
    };

    ChatWindow *chat = elegirMatch(true);
    if (!chat)
        return 1;
    chat->findChild<QTextEdit *>(QStringLiteral("txtMensaje"))
        ->setPlainText(QStringLiteral("Gracias por los apuntes <3 ¿Quedamos a las seis en la "
                                      "<b>biblioteca</b>? 📚"));
    chat->findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
    chat->close();
    esperar(200);

    // Opened again, the chat shows the whole conversation.
    chat = elegirMatch(false);
    if (!chat)
        return 1;
    esperar(500);
    capturar(QStringLiteral("chat.png"), { chat });

    // The same conversation shared through a folder: the other student's file in it, as her
    // program writes it, shows her answers among the own messages as they arrive.
    const QString compartida
        = QDir::current().absoluteFilePath(QStringLiteral("Kerimba-Valentina"));
    QDir().mkpath(compartida);
    const QString propia = usuarios.at(0).claveConversacion();
    const QString otra = usuarios.at(2).claveConversacion();
    QFile suyo(QDir(compartida).filePath(nombreArchivoCompartido(propia, otra, otra)));
    if (suyo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QDateTime hoy = Reloj::ahora().addSecs(-60);
        suyo.write(lineaConversacion(true, hoy, "¡Hecho! A las seis en la biblioteca 📚").toUtf8());
        suyo.close();
    }
    chat->compartirEn(compartida);
    esperar(300);
    chat->findChild<QTextEdit *>(QStringLiteral("txtMensaje"))
        ->setPlainText(QStringLiteral("Genial, llevo café ☕"));
    chat->findChild<QPushButton *>(QStringLiteral("btnEnviar"))->click();
    esperar(300);
    if (suyo.open(QIODevice::Append)) {
        suyo.write(lineaConversacion(true, Reloj::ahora(), "Perfecto, ¡hasta luego! <3").toUtf8());
        suyo.close();
    }
    esperar(1500);
    capturar(QStringLiteral("chat-compartido.png"), { chat });
    return 0;
}
