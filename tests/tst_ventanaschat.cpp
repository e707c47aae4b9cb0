// SPDX-License-Identifier: GPL-3.0-or-later
#include "ventanaschat.h"

#include "apoyo.h"
#include "chatwindow.h"
#include "usuario.h"

#include <QMainWindow>
#include <QTextEdit>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// A main window of the program's size in the screen's top left corner, shown.
bool mostrarEnLaEsquina(QMainWindow &principal)
{
    principal.resize(410, 560);
    principal.move(0, 0);
    principal.show();
    return QTest::qWaitForWindowExposed(&principal);
}
}

class TestVentanasChat : public PruebaAislada
{
    Q_OBJECT

private slots:

    void lugar_data();
    void lugar();
    void unaVentanaPorPar();
    void alLadoDeLaPrincipal();
    void borrador_data();
    void borrador();

private:
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
    Usuario eva { QStringLiteral("Eva Sol"), QStringLiteral("Derecho"), 20, true, QString() };
};

void TestVentanasChat::lugar_data()
{
    QTest::addColumn<QRect>("principal");
    QTest::addColumn<QRect>("pantalla");
    QTest::addColumn<std::optional<QRect>>("ultimo");
    QTest::addColumn<QRect>("lugar");

    const QSize chat(510, 430);
    const QRect grande(0, 0, 1920, 1050);
    const QRect pequena(0, 0, 800, 570);
    const QRect principal(100, 50, 410, 590);
    QTest::newRow("large screen: to the right")
        << principal << grande << std::optional<QRect>() << QRect(QPoint(520, 50), chat);
    QTest::newRow("large screen: the next one cascaded")
        << principal << grande << std::optional<QRect>(QRect(QPoint(520, 50), chat))
        << QRect(QPoint(550, 80), chat);
    QTest::newRow("large screen, main window at the right edge")
        << QRect(1500, 0, 410, 590) << grande << std::optional<QRect>()
        << QRect(QPoint(1530, 30), QSize(510, 430)).translated(-(1530 + 510 - 1920), 0);
    QTest::newRow("small screen: cascaded from the main window")
        << QRect(0, 0, 410, 590).intersected(pequena) << pequena << std::optional<QRect>()
        << QRect(QPoint(30, 30), chat);
    QTest::newRow("small screen: kept inside at the bottom right")
        << QRect(0, 0, 410, 570) << pequena << std::optional<QRect>(QRect(QPoint(280, 130), chat))
        << QRect(QPoint(290, 140), chat);
    QTest::newRow("screen smaller than the chat")
        << QRect(50, 10, 300, 300) << QRect(0, 0, 400, 320) << std::optional<QRect>()
        << QRect(0, 0, 400, 320);
    QTest::newRow("second screen to the right of the first")
        << QRect(1930, 40, 410, 590) << QRect(1920, 0, 1280, 1000) << std::optional<QRect>()
        << QRect(QPoint(2350, 40), chat);
}

// Placed whole on the screen, and never exactly over the main window.
void TestVentanasChat::lugar()
{
    QFETCH(QRect, principal);
    QFETCH(QRect, pantalla);
    QFETCH(std::optional<QRect>, ultimo);
    QFETCH(QRect, lugar);
    const QRect calculado = lugarParaChat(principal, pantalla, QSize(510, 430), ultimo);
    QCOMPARE(calculado, lugar);
    QVERIFY(pantalla.contains(calculado));
    QVERIFY(calculado.topLeft() != principal.topLeft());
    if (ultimo)
        QVERIFY(calculado.topLeft() != ultimo->topLeft() || calculado.size() != ultimo->size());
}

// Opening a pair whose chat is open brings that window to the front; another pair gets a
// window of its own.
void TestVentanasChat::unaVentanaPorPar()
{
    QMainWindow principal;
    QVERIFY(mostrarEnLaEsquina(principal));
    VentanasDeChat chats(&principal);

    QPointer<ChatWindow> conAna = chats.abrir(&yo, &ana);
    QVERIFY(QTest::qWaitForWindowActive(conAna));
    QPointer<ChatWindow> conEva = chats.abrir(&yo, &eva);
    QVERIFY(conEva != conAna);
    QVERIFY(QTest::qWaitForWindowActive(conEva));
    QCOMPARE(chats.abrir(&yo, &ana), conAna.data());
    QTRY_COMPARE(QApplication::activeWindow(), conAna.data());
    QCOMPARE(principal.findChildren<ChatWindow *>().size(), 2);

    // Closed, the pair opens a new window again.
    conAna->close();
    QTRY_VERIFY(conAna.isNull());
    QPointer<ChatWindow> otraVez = chats.abrir(&yo, &ana);
    QVERIFY(otraVez);
    QCOMPARE(principal.findChildren<ChatWindow *>().size(), 2);
    otraVez->close();
    conEva->close();
}

void TestVentanasChat::alLadoDeLaPrincipal()
{
    QMainWindow principal;
    QVERIFY(mostrarEnLaEsquina(principal));
    VentanasDeChat chats(&principal);
    QPointer<ChatWindow> primero = chats.abrir(&yo, &ana);
    QPointer<ChatWindow> segundo = chats.abrir(&yo, &eva);
    const QRect pantalla = principal.screen()->availableGeometry();
    for (ChatWindow *chat : { primero.data(), segundo.data() }) {
        QVERIFY(pantalla.contains(chat->frameGeometry()));
        QVERIFY(chat->frameGeometry().topLeft() != principal.frameGeometry().topLeft());
    }
    QVERIFY(primero->frameGeometry().topLeft() != segundo->frameGeometry().topLeft());
    if (pantalla.width()
        >= principal.frameGeometry().width() + 10 + primero->frameGeometry().width())
        QVERIFY(!primero->frameGeometry().intersects(principal.frameGeometry()));
    primero->close();
    segundo->close();
}

void TestVentanasChat::borrador_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("the close button") << "close";
}

// An unsent message comes back, for its pair only, with the cursor at its end; once sent,
// it is gone.
void TestVentanasChat::borrador()
{
    QFETCH(QString, como);
    QMainWindow principal;
    principal.show();
    VentanasDeChat chats(&principal);
    auto cerrar = [&](ChatWindow *chat) {
        QPointer<ChatWindow> vigilado = chat;
        if (como == u"esc")
            QTest::keyClick(texto(*chat, "txtMensaje"), Qt::Key_Escape);
        else
            chat->close();
        QTRY_VERIFY(vigilado.isNull());
    };
    auto campo = [](ChatWindow *chat) { return texto(*chat, "txtMensaje"); };

    ChatWindow *chat = chats.abrir(&yo, &ana);
    QVERIFY(QTest::qWaitForWindowActive(chat));
    QTest::keyClicks(campo(chat), QStringLiteral("a medias, ¿vienes"));
    cerrar(chat);

    chat = chats.abrir(&yo, &eva);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);

    chat = chats.abrir(&yo, &ana);
    QVERIFY(QTest::qWaitForWindowActive(chat));
    QCOMPARE(campo(chat)->toPlainText(), QStringLiteral("a medias, ¿vienes"));
    QCOMPARE(campo(chat)->textCursor().position(), campo(chat)->toPlainText().size());
    QCOMPARE(QApplication::focusWidget(), campo(chat));
    QTest::keyClicks(campo(chat), QStringLiteral("?"));
    QTest::keyClick(campo(chat), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);

    chat = chats.abrir(&yo, &ana);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);
}

QTEST_MAIN(TestVentanasChat)
#include "tst_ventanaschat.moc"
