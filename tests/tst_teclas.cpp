// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "conversacion.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

// Sends key presses to the main window and to a chat window and checks what each one does. In the
// card tests Right likes the shown profile and Left passes it by; the outcome is read from the
// index, the list of likes and the boxes that RespondedorModales records. Index 0 is the user's
// own card, so the first arrow only moves on to profile 1. The chat tests type into the message
// field, then look at the field, the transcript and the saved file.
class TestTeclas : public PruebaAislada
{
    Q_OBJECT

private slots:

    void primerFocoEnLaTarjeta();
    void derechaHaceMatch();
    void izquierdaRetiraElLike();
    void sinPerfilesNoHacenNada();
    void noMientrasHayUnaCaja();
    void ctrlEnterEnvia_data();
    void ctrlEnterEnvia();
    void enterSoloAnadeUnaLinea();
    void escapeCierraYBorra();

private:
    // ChatWindow takes pointers to these two, so they are members and outlive the windows made in
    // the tests.
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
};

// A stray Space or Enter at the start presses no button: the card has the focus, and the
// arrows still decide from there.
void TestTeclas::primerFocoEnLaTarjeta()
{
    // Built before the window so that it is in place for any box the window opens.
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    QWidget *foco = QApplication::focusWidget();
    QVERIFY(foco);
    QCOMPARE(foco->objectName(), QStringLiteral("scrollTarjeta"));
    for (Qt::Key tecla : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter })
        QTest::keyClick(foco, tecla);
    // Still on the own card: none of the three keys moved on.
    QCOMPARE(ventana.indiceMostrado(), 0);
    QCOMPARE(textoDe(ventana, "labelEstado"), QStringLiteral("Tu perfil"));
    QTest::keyClick(foco, Qt::Key_Right); // own card: nothing recorded
    QTest::keyClick(foco, Qt::Key_Right);
    // Two arrows, 0 to 1 to 2; the second one liked profile 1.
    QCOMPARE(ventana.indiceMostrado(), 2);
    QCOMPARE(ventana.listaLikes(), QList<int> { 1 });
    QVERIFY(modales.cajas.isEmpty());
}

void TestTeclas::derechaHaceMatch()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    QTest::keyClick(&ventana, Qt::Key_Right); // own card: nothing recorded
    QTest::keyClick(&ventana, Qt::Key_Right); // did not like the user
    QVERIFY(modales.cajas.isEmpty());
    QTest::keyClick(&ventana, Qt::Key_Right);
    QCOMPARE(modales.titulos(), QStringList { "¡Match!" });
    QCOMPARE(modales.textos(),
        QStringList { "¡Tienes un match con " + ventana.listaUsuarios().at(2).nombre() + "!" });
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (1)"));
    QCOMPARE(ventana.listaLikes(), (QList<int> { 1, 2 }));
    // The like that makes the match moves on as well: three presses lead from 0 to 3.
    QCOMPARE(ventana.indiceMostrado(), 3);
}

void TestTeclas::izquierdaRetiraElLike()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    QTest::keyClick(&ventana, Qt::Key_Left);
    QTest::keyClick(&ventana, Qt::Key_Right); // likes profile 1
    QCOMPARE(ventana.listaLikes(), QList<int> { 1 });
    // The window is at index 2 here. Eight presses pass profiles 2 to 9, and after the last one
    // the "Fin" box comes up.
    for (int i = 2; i < 10; ++i)
        QTest::keyClick(&ventana, Qt::Key_Left);
    QTRY_COMPARE(modales.titulos(), QStringList { "Fin" });
    // The box took the focus, so the window is made active again before more keys are sent.
    QVERIFY(mostrarActiva(ventana));
    QCOMPARE(ventana.indiceMostrado(), 0);
    // The first press leaves the own card, and the second passes profile 1, which withdraws the
    // like given in the first round.
    QTest::keyClick(&ventana, Qt::Key_Left);
    QTest::keyClick(&ventana, Qt::Key_Left); // profile 1 again
    QVERIFY(ventana.listaLikes().isEmpty());
    QCOMPARE(ventana.indiceMostrado(), 2);
}

void TestTeclas::sinPerfilesNoHacenNada()
{
    // A header with no rows gives a window without profiles. It has to be written before the
    // window is built.
    escribirArchivo("usuarios.csv", cabeceraPerfiles + "\r\n");
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral("usuarios.csv"));
    QVERIFY(mostrarActiva(ventana));
    for (Qt::Key tecla : { Qt::Key_Right, Qt::Key_Left, Qt::Key_Right })
        QTest::keyClick(&ventana, tecla);
    QVERIFY(modales.cajas.isEmpty());
    QCOMPARE(ventana.indiceMostrado(), 0);
    QVERIFY(ventana.listaLikes().isEmpty());
}

void TestTeclas::noMientrasHayUnaCaja()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    // Starts at -1, so the comparison with 2 also fails if the callback never runs.
    int indiceConLaCaja = -1;
    // Runs while the box is open and sends the arrows straight to the main window behind it, which
    // must ignore them.
    modales.alVerCaja = [&](const CajaVista &) {
        QTest::keyClick(&ventana, Qt::Key_Right);
        QTest::keyClick(&ventana, Qt::Key_Left);
        indiceConLaCaja = ventana.indiceMostrado();
    };
    QTest::keyClick(&ventana, Qt::Key_Right);
    QTest::keyClick(&ventana, Qt::Key_Right);
    QTest::keyClick(&ventana, Qt::Key_Right); // the match box opens on profile 2
    QCOMPARE(modales.cajas.size(), 1);
    QCOMPARE(indiceConLaCaja, 2);
    // Only the press that opened the box counted: one step from 2 to 3, and no like beyond profile
    // 2.
    QCOMPARE(ventana.indiceMostrado(), 3);
    QCOMPARE(ventana.listaLikes(), (QList<int> { 1, 2 }));
}

void TestTeclas::ctrlEnterEnvia_data()
{
    // Key and modifiers travel as plain int and are turned back into Qt types in ctrlEnterEnvia.
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    // The keypad's Enter is a key of its own in Qt and carries KeypadModifier, so a check for
    // Ctrl+Return alone would miss it.
    QTest::newRow("Ctrl+Enter on the keypad")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
}

void TestTeclas::ctrlEnterEnvia()
{
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    ChatWindow chat(&yo, &ana);
    QVERIFY(mostrarActiva(chat));
    auto *campo = texto(chat, "txtMensaje");
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("hola"));
    QTest::keyClick(campo, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));

    // Sending empties the field, saves exactly one message and adds it at the end of the
    // transcript.
    QVERIFY(campo->toPlainText().isEmpty());
    const QList<MensajeGuardado> guardados = leerConversacion(leerArchivo(chat.archivo()));
    QCOMPARE(guardados.size(), 1);
    QCOMPARE(guardados.first().texto, QStringLiteral("hola"));
    QVERIFY(transcripcion(chat)->toPlainText().endsWith("] Tú: hola"));
}

void TestTeclas::enterSoloAnadeUnaLinea()
{
    ChatWindow chat(&yo, &ana);
    QVERIFY(mostrarActiva(chat));
    auto *campo = texto(chat, "txtMensaje");
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("uno"));
    QTest::keyClick(campo, Qt::Key_Return);
    // Return and the keypad's Enter each add a break, hence the two in "uno\n\ndos".
    QTest::keyClick(campo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(campo, QStringLiteral("dos"));
    QCOMPARE(campo->toPlainText(), QStringLiteral("uno\n\ndos"));
    QVERIFY(transcripcion(chat)->toPlainText().isEmpty());
    // The conversation file appears with the first message sent, so its absence shows that nothing
    // was.
    QVERIFY(!QFile::exists(chat.archivo()));
    QVERIFY(chat.isVisible());
}

void TestTeclas::escapeCierraYBorra()
{
    QWidget principal;
    // Made with new because WA_DeleteOnClose deletes the window on closing. QPointer turns null at
    // that moment; if the test fails earlier, principal deletes its child.
    QPointer<ChatWindow> chat = new ChatWindow(&yo, &ana, &principal);
    chat->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(mostrarActiva(*chat));
    texto(*chat, "txtMensaje")->setFocus();
    QTest::keyClick(texto(*chat, "txtMensaje"), Qt::Key_Escape);
    // The deletion waits for the event loop, so it is polled for and not checked at once.
    QTRY_VERIFY(chat.isNull());
}

QTEST_MAIN(TestTeclas)
#include "tst_teclas.moc"
