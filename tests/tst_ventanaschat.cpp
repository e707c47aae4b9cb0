// SPDX-License-Identifier: GPL-3.0-or-later
#include "ventanaschat.h"

#include "apoyo.h"
#include "chatwindow.h"
#include "etiquetarecortada.h"
#include "usuario.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// Checks where chat windows are placed and how they are opened, reused and closed. The placement
// rule, lugarParaChat, is first tried on plain rectangles, with no window shown. The other tests
// open real ChatWindow objects through VentanasDeChat beside a shown main window, then look at
// their frames, texts and focus. Closed chats are destroyed, so the tests hold them in QPointer or
// open them anew instead of using an old pointer.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {
// A main window of the program's size in the screen's top left corner, shown.
bool mostrarEnLaEsquina(QMainWindow &principal)
{
    // The size leaves out the window frame while the position includes it, so the tests below
    // measure with frameGeometry.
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
    void alLadoDeLaPrincipal_data();
    void alLadoDeLaPrincipal();
    void nombreMuyLargo();
    void borrador_data();
    void borrador();

private:
    // Chats are opened on pointers to these records, so they are members and outlive every window
    // a test makes.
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
    const QRect pequena(0, 0, 1024, 600);
    // 1600 × 1000 at a scale factor of 2.
    const QRect escalada(0, 0, 800, 500);
    const QRect principal(100, 50, 410, 590);
    const QRect aLaDerecha(1400, 0, 410, 590);
    // No earlier chat to step away from.
    const std::optional<QRect> ninguno;
    // The chat goes 10 pixels past the main window, level with its top: 100 + 410 + 10 = 520.
    QTest::newRow("large screen: to the right")
        << principal << grande << ninguno << QRect(QPoint(520, 50), chat);
    // Each further chat moves 30 pixels across and 30 down from the last one: 520 to 550 and 50 to
    // 80.
    QTest::newRow("large screen: the next one cascaded")
        << principal << grande << std::optional<QRect>(QRect(QPoint(520, 50), chat))
        << QRect(QPoint(550, 80), chat);
    // On the left side the chat's own width counts too: 1400 - 10 - 510 = 880.
    QTest::newRow("main window on the right half: to its left")
        << aLaDerecha << grande << ninguno << QRect(QPoint(880, 0), chat);
    QTest::newRow("main window on the right half: the next one cascaded leftwards")
        << aLaDerecha << grande << std::optional<QRect>(QRect(QPoint(880, 0), chat))
        << QRect(QPoint(850, 30), chat);
    // A tight fit: the chat starts at 502 + 10 = 512 and ends at 1022 of 1024.
    QTest::newRow("1024 × 600, main window at the left: beside it")
        << QRect(0, 0, 502, 600) << pequena << ninguno << QRect(QPoint(512, 0), chat);
    // The last chat already ends at 170 + 430 = 600, the screen's bottom, so a step down would
    // leave the screen and the place returns to the top.
    QTest::newRow("1024 × 600: the cascade starts over at the screen's bottom")
        << QRect(0, 0, 502, 600) << pequena << std::optional<QRect>(QRect(QPoint(512, 170), chat))
        << QRect(QPoint(512, 0), chat);
    // From 420 + 10 = 430 there are 370 pixels left of the 800. That is less than the wanted 510
    // but above the minimum of 310, so the chat narrows instead of covering the main window.
    QTest::newRow("scaled: narrowed to the room beside")
        << QRect(0, 0, 420, 480) << escalada << ninguno << QRect(430, 0, 370, 430);
    // Each side has 200 pixels, 190 after the gap, too few for the minimum of 310. The chat takes
    // that minimum against the right edge, 800 - 310 = 490, and covers the main window from 490 to
    // 600.
    QTest::newRow("scaled, no room on either side: over the edge as little as it can")
        << QRect(200, 0, 400, 480) << escalada << ninguno << QRect(490, 0, 310, 430);
    // The height gives way as well: 430 is cut to the screen's 320, even though the main window
    // starts at y = 10.
    QTest::newRow("screen smaller than the chat")
        << QRect(50, 10, 300, 300) << QRect(0, 0, 400, 320) << ninguno << QRect(90, 0, 310, 320);
    // Positions are in desktop coordinates, so the screen's own origin of 1920 must count: 1930 +
    // 410 + 10 = 2350.
    QTest::newRow("second screen to the right of the first") << QRect(1930, 40, 410,
        590) << QRect(1920, 0, 1280, 1000) << ninguno << QRect(QPoint(2350, 40), chat);
}

// Placed whole on the screen, beside the main window wherever the screen has room for the
// chat at its minimum width, and never exactly over the last chat.
void TestVentanasChat::lugar()
{
    QFETCH(QRect, principal);
    QFETCH(QRect, pantalla);
    QFETCH(std::optional<QRect>, ultimo);
    QFETCH(QRect, lugar);
    const QSize minimo(310, 250);
    const QRect calculado = lugarParaChat(principal, pantalla, QSize(510, 430), minimo, ultimo);
    QCOMPARE(calculado, lugar);
    QVERIFY(pantalla.contains(calculado));
    // The wider of the two free strips beside the main window. QRect's right() is the last pixel
    // inside, so the difference is the exact free width: 1023 - 501 = 522 in the 1024 by 600 rows.
    const int sitio
        = qMax(pantalla.right() - principal.right(), principal.left() - pantalla.left());
    // Overlap is allowed only when the strip, less the gap of 10, cannot hold the minimum width:
    // 512 passes, 190 does not.
    if (sitio - 10 >= minimo.width())
        QVERIFY(!calculado.intersects(principal));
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
    // The same pointer must come back; the wait that follows is needed because activation arrives
    // through the event loop.
    QCOMPARE(chats.abrir(&yo, &ana), conAna.data());
    QTRY_COMPARE(QApplication::activeWindow(), conAna.data());
    // Chats are children of the main window, so counting them shows that the second request for
    // Ana made no third window.
    QCOMPARE(principal.findChildren<ChatWindow *>().size(), 2);

    // Closed, the pair opens a new window again.
    conAna->close();
    // Deletion follows the close later, in the event loop, hence the retry before the pair is
    // opened again.
    QTRY_VERIFY(conAna.isNull());
    QPointer<ChatWindow> otraVez = chats.abrir(&yo, &ana);
    QVERIFY(otraVez);
    // Eva's chat and the new one; the closed chat is no longer among the children.
    QCOMPARE(principal.findChildren<ChatWindow *>().size(), 2);
    otraVez->close();
    conEva->close();
}

void TestVentanasChat::alLadoDeLaPrincipal_data()
{
    QTest::addColumn<bool>("aLaDerecha");
    QTest::newRow("main window at the screen's left") << false;
    QTest::newRow("main window at the screen's right") << true;
}

// The real chats, on the test's screen: beside the main window, whole, neither over it
// nor over each other.
void TestVentanasChat::alLadoDeLaPrincipal()
{
    QFETCH(bool, aLaDerecha);
    QMainWindow principal;
    QVERIFY(mostrarEnLaEsquina(principal));
    const QRect pantalla = principal.screen()->availableGeometry();
    // Moved before any chat opens, since the place is worked out from where the main window
    // stands. The added 1 makes up for right() being the last pixel inside the screen.
    if (aLaDerecha)
        principal.move(pantalla.right() + 1 - principal.frameGeometry().width(), 0);
    VentanasDeChat chats(&principal);
    QPointer<ChatWindow> primero = chats.abrir(&yo, &ana);
    QPointer<ChatWindow> segundo = chats.abrir(&yo, &eva);
    for (ChatWindow *chat : { primero.data(), segundo.data() }) {
        QVERIFY(pantalla.contains(chat->frameGeometry()));
        QVERIFY(!chat->frameGeometry().intersects(principal.frameGeometry()));
        // With the main window at the left the chats must lie to its right, and the other way
        // round.
        QCOMPARE(chat->frameGeometry().center().x() > principal.frameGeometry().center().x(),
            !aLaDerecha);
    }
    QVERIFY(primero->frameGeometry().topLeft() != segundo->frameGeometry().topLeft());
    primero->close();
    segundo->close();
}

// A name of any length leaves the chat as wide as the screen at most, with "Enviar" in it,
// and the header says the whole name in its tooltip.
void TestVentanasChat::nombreMuyLargo()
{
    // 276 characters with spaces and then 120 without any, so neither wrapping at words nor a
    // short name can hide a label that forces the window wider.
    const QString nombre = QStringLiteral("Bartolomé de las Casas ").repeated(12)
        + QStringLiteral("Z").repeated(120);
    const Usuario largo { nombre, QStringLiteral("Derecho ").repeated(40), 20, true, QString() };
    QMainWindow principal;
    QVERIFY(mostrarEnLaEsquina(principal));
    VentanasDeChat chats(&principal);
    QPointer<ChatWindow> chat = chats.abrir(&yo, &largo);
    QVERIFY(QTest::qWaitForWindowExposed(chat));
    const QRect pantalla = chat->screen()->availableGeometry();
    // The minimum hint has to stay small by itself; otherwise the long text would set the least
    // width of the window.
    QVERIFY(chat->minimumSizeHint().width() < pantalla.width() / 2);
    QVERIFY(pantalla.contains(chat->frameGeometry()));
    QPushButton *enviar = boton(*chat, "btnEnviar");
    // The button's corner is mapped into the chat's coordinates, so this fails if the button is
    // pushed even partly outside.
    QVERIFY(chat->rect().contains(QRect(enviar->mapTo(chat, QPoint()), enviar->size())));
    auto *cabecera = hijo<EtiquetaRecortada>(*chat, "labelNombre");
    QVERIFY(cabecera);
    // The label keeps the full text and only what it shows is cut, ending in an ellipsis.
    QCOMPARE(cabecera->text(), QStringLiteral("Chat con: ") + nombre);
    QTRY_VERIFY(cabecera->textoMostrado().endsWith(u'…'));
    QCOMPARE(cabecera->toolTip(), cabecera->text());
    chat->close();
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
    // Closes the chat in the way the row names and waits until it is destroyed, so the next abrir
    // has to build a new window and the text in it can only come from the kept draft.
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

    // Opened while Ana's draft is pending: it must not turn up in Eva's chat.
    chat = chats.abrir(&yo, &eva);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);

    chat = chats.abrir(&yo, &ana);
    // The focus check below needs an active window, as QApplication has no focus widget without
    // one.
    QVERIFY(QTest::qWaitForWindowActive(chat));
    QCOMPARE(campo(chat)->toPlainText(), QStringLiteral("a medias, ¿vienes"));
    QCOMPARE(campo(chat)->textCursor().position(), campo(chat)->toPlainText().size());
    QCOMPARE(QApplication::focusWidget(), campo(chat));
    QTest::keyClicks(campo(chat), QStringLiteral("?"));
    // Ctrl+Return sends the message and empties the field, so closing now leaves no draft for the
    // last opening to bring back.
    QTest::keyClick(campo(chat), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);

    chat = chats.abrir(&yo, &ana);
    QVERIFY(campo(chat)->toPlainText().isEmpty());
    cerrar(chat);
}

QTEST_MAIN(TestVentanasChat)
#include "tst_ventanaschat.moc"
