// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "archivocompartido.h"
#include "conversacion.h"
#include "reloj.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// visualItemRect gives its rectangle in the viewport's coordinates, so the click goes to
// lista->viewport() and not to the list itself. fila must be a row that exists.
void clicEnEntrada(QListWidget *lista, int fila)
{
    const QRect zona = lista->visualItemRect(lista->item(fila));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, zona.center());
}

// Looks at direct children, since a chat is parented to the main window. A closed chat stays in
// this result until Qt has deleted it, which is why tests that close one wait with QTRY_VERIFY
// before counting again.
QList<ChatWindow *> chats(const QWidget &ventana)
{
    return ventana.findChildren<ChatWindow *>(QString(), Qt::FindDirectChildrenOnly);
}

// What the matches list showed: each entry's text and its match position.
struct ListaVista
{
    // The fields are filled while the list is open and compared after it has gone, so they hold
    // copies of its texts and sizes, not pointers to its entries.
    QString titulo;
    QSize tamano;
    QWidget *padre = nullptr;
    QStringList nombres;
    QList<int> posiciones;
};
}

class TestMatches : public PruebaAislada
{
    Q_OBJECT

private slots:

    void sinMatches();
    void nuevosDeUnChatCerrado();
    void entradasEnOrdenDeMatch();
    void clicAbreElChat_data();
    void clicAbreElChat();
    void tecladoAbre_data();
    void tecladoAbre();
    void dosVentanasDelMismoPar();
    void posicionFueraDeRango_data();
    void posicionFueraDeRango();
    void cerrarLaPrincipalCierraLosChats();
    void matchDeshechoCierraSuChat_data();
    void matchDeshechoCierraSuChat();

private:
    // Own user, then three students who liked the own user (two of the same name), then one who did
    // not.
    std::unique_ptr<MainWindow> ventanaConMatches();
    // Clicks the matches button and runs accion while the list is on the screen. accion has to end
    // the dialog, by reject() or by choosing an entry, because the check after the click wants no
    // modal window left.
    void abrirLista(MainWindow &ventana, RespondedorModales &modales,
        const std::function<void(QDialog *, QListWidget *)> &accion);
};

// The rows are numbered 0 to 4 from the own user, and a click on either button moves on to the
// next, wrapping after 4. The seven clicks fall on rows 0, 1, 2, 3, 4, 0, 1, so the Likes hit 2
// (Eva), 3 (the Ana of Derecho) and 1 (the Ana of Medicina). Those are match positions 0, 1 and 2,
// and row 2 is left on the card.
std::unique_ptr<MainWindow> TestMatches::ventanaConMatches()
{
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta,
        "cabecera\n"
        "Yo Mismo,Informática,22,0,x,\n"
        "Ana Ruiz,Medicina,21,1,x,\n"
        "Eva Sol,Arquitectura,20,1,x,\n"
        "Ana Ruiz,Derecho,23,1,x,\n"
        "Luz Mar,Biología,24,0,x,\n");
    auto ventana = std::make_unique<MainWindow>(ruta);
    ventana->show();
    // First cycle: Eva, then the second Ana; the first Ana only in the second cycle.
    for (const char *boton : { "botonDislike", "botonDislike", "botonLike", "botonLike",
             "botonDislike", "botonDislike", "botonLike" })
        clic(*ventana, boton);
    return ventana;
}

void TestMatches::abrirLista(MainWindow &ventana, RespondedorModales &modales,
    const std::function<void(QDialog *, QListWidget *)> &accion)
{
    // Tells a list that opened from a click that did nothing: without it, accion and the checks
    // inside it could be skipped and the test would still pass.
    bool visto = false;
    modales.alAbrirDialogo = [&](QWidget *modal) {
        auto *dialogo = qobject_cast<QDialog *>(modal);
        // A failed check here leaves this lambda alone; accion is then not run and visto stays
        // false, so the check after the click fails too.
        QVERIFY(dialogo);
        visto = true;
        accion(dialogo, dialogo->findChild<QListWidget *>());
    };
    clic(ventana, "btnVerMatches");
    QVERIFY(visto);
    // The hook refers to visto and accion of this call, so once the list has been seen it is
    // emptied before they go out of scope.
    modales.alAbrirDialogo = nullptr;
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMatches::sinMatches()
{
    RespondedorModales modales;
    // Set if a dialog reaches the hook. The message box is recorded in modales.cajas instead, so
    // the flag staying false shows that no empty list was opened.
    bool dialogo = false;
    modales.alAbrirDialogo = [&](QWidget *) { dialogo = true; };
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    clic(ventana, "btnVerMatches");
    QCOMPARE(modales.titulos(), QStringList { "Matches" });
    QCOMPARE(modales.textos(), QStringList { "Aún no tienes matches" });
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("MainWindow"));
    QVERIFY(!dialogo);
}

// The messages that arrive in a shared conversation whose chat is closed count on the
// matches button and beside the name in the list, from where the chat was last read; opening
// the chat reads them.
void TestMatches::nuevosDeUnChatCerrado()
{
    RespondedorModales modales;
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    auto ventana = ventanaConMatches();
    // Position 1 is the second Ana, the one of Derecho. Her entry shares its text with the one at
    // position 2, so a count put beside the wrong namesake would show.
    const Match &match = ventana->listaMatches().at(1);
    const Usuario &propio = ventana->listaUsuarios().at(match.usuario1);
    const Usuario &otro = ventana->listaUsuarios().at(match.usuario2);
    // The pair's two keys come first and the third argument repeats the other student's, which
    // makes this the file of that student's side of the conversation.
    const QString delOtro = QDir(carpeta.path())
                                .filePath(nombreArchivoCompartido(propio.claveConversacion(),
                                    otro.claveConversacion(), otro.claveConversacion()));
    // A message arrives as one more line in the other side's file, with no call into the window.
    // Append keeps the earlier lines, and the QFile going out of scope flushes and closes it, so
    // the window notices in its own time and the checks after it wait.
    const auto llega = [&](const QString &texto) {
        QFile archivo(delOtro);
        QVERIFY(archivo.open(QIODevice::Append));
        archivo.write(lineaConversacion(true, Reloj::ahora(), texto).toUtf8());
    };
    // Reads the entries through the real list and rejects it, so that looking at the counts opens
    // no chat and reads no message.
    const auto nombres = [&] {
        QStringList lista;
        abrirLista(*ventana, modales, [&](QDialog *dialogo, QListWidget *entradas) {
            for (int i = 0; i < entradas->count(); ++i)
                lista << entradas->item(i)->text();
            dialogo->reject();
        });
        return lista;
    };

    // The argument is a position in the list of matches, not a row of the users file. Called from
    // the window's own thread, invokeMethod runs the slot at once, so the chat can be counted on
    // the next line.
    QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, 1));
    QCOMPARE(chats(*ventana).size(), 1);
    ChatWindow *chat = chats(*ventana).first();
    QVERIFY(chat->compartirEn(carpeta.path()));
    llega("leído con el chat abierto");
    // Waiting until the text shows also makes sure the message was taken in before the button is
    // read; otherwise a missing count could mean that it had not arrived yet.
    QTRY_COMPARE(transcripcion(*chat)->toPlainText().count("leído con el chat abierto"), 1);
    QCOMPARE(textoDe(*ventana, "btnVerMatches"), QStringLiteral("Ver Matches (3)"));
    chat->close();
    QTRY_VERIFY(chats(*ventana).isEmpty());

    llega("uno");
    llega("dos");
    // The two lines may be noticed one at a time, so the check waits for the final count and lets
    // a passing "1 nuevo" go by.
    QTRY_COMPARE(textoDe(*ventana, "btnVerMatches"), QStringLiteral("Ver Matches (3) · 2 nuevos"));
    QCOMPARE(nombres(), (QStringList { "Eva Sol", "Ana Ruiz (2)", "Ana Ruiz" }));

    QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, 1));
    // No waiting here: the count must be gone as soon as the chat is open.
    QCOMPARE(textoDe(*ventana, "btnVerMatches"), QStringLiteral("Ver Matches (3)"));
    chats(*ventana).first()->close();
    QTRY_VERIFY(chats(*ventana).isEmpty());
    llega("tres");
    // Three messages have come since the first close, but two were read by opening the chat, so
    // the count is 1, with the singular word.
    QTRY_COMPARE(textoDe(*ventana, "btnVerMatches"), QStringLiteral("Ver Matches (3) · 1 nuevo"));
    QCOMPARE(nombres(), (QStringList { "Eva Sol", "Ana Ruiz (1)", "Ana Ruiz" }));
}

void TestMatches::entradasEnOrdenDeMatch()
{
    RespondedorModales modales;
    const QString ruta = m_dir->filePath("usuarios.csv");
    auto ventana = ventanaConMatches();
    QCOMPARE(ventana->listaMatches().size(), 3);

    ListaVista vista;
    abrirLista(*ventana, modales, [&](QDialog *dialogo, QListWidget *lista) {
        vista.titulo = dialogo->windowTitle();
        vista.tamano = dialogo->size();
        vista.padre = dialogo->parentWidget();
        for (int i = 0; i < lista->count(); ++i) {
            vista.nombres << lista->item(i)->text();
            // Qt::UserRole carries the match position. It is what tells the two entries "Ana Ruiz"
            // apart, as their texts are the same.
            vista.posiciones << lista->item(i)->data(Qt::UserRole).toInt();
        }
        dialogo->reject();
    });
    QCOMPARE(vista.titulo, QStringLiteral("Tus Matches"));
    QCOMPARE(vista.tamano, QSize(300, 400));
    QCOMPARE(vista.padre, ventana.get());
    QCOMPARE(vista.nombres, (QStringList { "Eva Sol", "Ana Ruiz", "Ana Ruiz" }));
    QCOMPARE(vista.posiciones, (QList<int> { 0, 1, 2 }));
    QVERIFY(chats(*ventana).isEmpty());
    // The list must be destroyed and not just hidden, or one more dialog would pile up under the
    // main window at each opening.
    QVERIFY(ventana->findChildren<QDialog *>().size() == 0);

    // Disliking a matched student (Eva, on the card now) keeps the match listed.
    QCOMPARE(ventana->indiceMostrado(), 2);
    clic(*ventana, "botonDislike");
    int entradas = 0;
    abrirLista(*ventana, modales, [&](QDialog *dialogo, QListWidget *lista) {
        entradas = lista->count();
        dialogo->reject();
    });
    QCOMPARE(entradas, 3);
}

// The career is the column compared because the two Anas share a name: position 1 must give
// Derecho and position 2 Medicina, the order in which they were liked.
void TestMatches::clicAbreElChat_data()
{
    QTest::addColumn<int>("fila");
    QTest::addColumn<QString>("carrera");
    QTest::newRow("first match") << 0 << "Carrera: Arquitectura";
    QTest::newRow("second match, first of two namesakes") << 1 << "Carrera: Derecho";
    QTest::newRow("third match, second namesake") << 2 << "Carrera: Medicina";
}

void TestMatches::clicAbreElChat()
{
    QFETCH(int, fila);
    QFETCH(QString, carrera);
    RespondedorModales modales;
    auto ventana = ventanaConMatches();
    abrirLista(
        *ventana, modales, [&](QDialog *, QListWidget *lista) { clicEnEntrada(lista, fila); });

    const QList<ChatWindow *> abiertos = chats(*ventana);
    QCOMPARE(abiertos.size(), 1);
    // A QPointer turns null when its object is deleted, so the end of the test can see that
    // closing the chat destroyed it.
    QPointer<ChatWindow> chat = abiertos.first();
    QVERIFY(chat->isVisible());
    QVERIFY(!chat->isModal());
    QVERIFY(chat->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(etiqueta(*chat, "labelCarrera")->text(), carrera);
    // A chat counts as a QDialog too, so the one found here is the chat itself.
    QVERIFY(ventana->findChildren<QDialog *>().size() == 1); // the list is gone

    // The main window goes on working beside the chat.
    const int antes = ventana->indiceMostrado();
    clic(*ventana, "botonDislike");
    QCOMPARE(ventana->indiceMostrado(), (antes + 1) % 5);

    chat->close();
    QTRY_VERIFY(chat.isNull());
}

// The key and its modifiers travel as int and are turned back into Qt's types in the test. An
// empty career stands for a key that must leave the list open with no chat.
void TestMatches::tecladoAbre_data()
{
    QTest::addColumn<int>("bajadas"); // Down presses after the list opens
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("carrera"); // of the student whose chat opens; empty: none

    QTest::newRow("Return on the first entry, selected when the list opens")
        << 0 << int(Qt::Key_Return) << int(Qt::NoModifier) << "Arquitectura";
    QTest::newRow("keypad Enter on the second")
        << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Derecho";
    QTest::newRow("Space on the third")
        << 2 << int(Qt::Key_Space) << int(Qt::NoModifier) << "Medicina";
    QTest::newRow("Ctrl+Return opens nothing")
        << 0 << int(Qt::Key_Return) << int(Qt::ControlModifier) << "";
    QTest::newRow("a letter opens nothing") << 0 << int(Qt::Key_A) << int(Qt::NoModifier) << "";
}

void TestMatches::tecladoAbre()
{
    QFETCH(int, bajadas);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, carrera);

    RespondedorModales modales;
    auto ventana = ventanaConMatches();
    abrirLista(*ventana, modales, [&](QDialog *dialogo, QListWidget *lista) {
        // A failed check must not leave the list open.
        const auto cerrar = qScopeGuard([dialogo] {
            if (dialogo->isVisible())
                dialogo->reject();
        });
        // The current row and the selection are separate states in a QListWidget; both are
        // checked, so that the entry a key acts on is also the one highlighted.
        QCOMPARE(lista->currentRow(), 0);
        QVERIFY(lista->currentItem()->isSelected());
        // Focus may arrive after the dialog is shown, and the key presses are meant for the list
        // that holds it, so they wait for it.
        QTRY_COMPARE(dialogo->focusWidget(), lista);
        for (int i = 0; i < bajadas; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        // The list must still be visible exactly when no chat was expected. With one Down and
        // Enter, row 1 is chosen, the list closes and the Derecho chat is checked below.
        QCOMPARE(dialogo->isVisible(), carrera.isEmpty());
    });
    const QList<ChatWindow *> abiertos = chats(*ventana);
    if (carrera.isEmpty()) {
        QVERIFY(abiertos.isEmpty());
        return;
    }
    QCOMPARE(abiertos.size(), 1);
    QCOMPARE(abiertos.first()->findChild<QLabel *>("labelCarrera")->text(), "Carrera: " + carrera);
    abiertos.first()->close();
}

// The same match clicked twice: its one chat comes to the front, no second window.
void TestMatches::dosVentanasDelMismoPar()
{
    RespondedorModales modales;
    auto ventana = ventanaConMatches();
    for (int vez = 0; vez < 2; ++vez)
        abrirLista(
            *ventana, modales, [&](QDialog *, QListWidget *lista) { clicEnEntrada(lista, 0); });
    const QList<ChatWindow *> abiertos = chats(*ventana);
    QCOMPARE(abiertos.size(), 1);
    QCOMPARE(abiertos.at(0)->windowTitle(), QStringLiteral("Chat con Eva Sol"));
    // The window system activates windows in its own time, hence the wait.
    QTRY_COMPARE(QApplication::activeWindow(), abiertos.at(0));
    // Namesakes are two pairs, and two windows.
    for (int fila : { 1, 2 })
        abrirLista(
            *ventana, modales, [&](QDialog *, QListWidget *lista) { clicEnEntrada(lista, fila); });
    // Eva's one chat and one for each Ana.
    QCOMPARE(chats(*ventana).size(), 3);
    for (ChatWindow *chat : chats(*ventana))
        chat->close();
}

// With three matches the valid positions are 0 to 2, so 3 is the first one past the end.
void TestMatches::posicionFueraDeRango_data()
{
    QTest::addColumn<int>("posicion");
    QTest::newRow("negative") << -1;
    QTest::newRow("number of matches") << 3;
    QTest::newRow("far beyond") << 1000;
}

void TestMatches::posicionFueraDeRango()
{
    QFETCH(int, posicion);
    RespondedorModales modales;
    auto ventana = ventanaConMatches();
    // invokeMethod returning true says that the slot was found and called, not that a chat opened;
    // the next check covers that. The valid position 2 afterwards shows that the window still
    // works.
    QVERIFY(QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, posicion)));
    QVERIFY(chats(*ventana).isEmpty());
    QVERIFY(QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, 2)));
    QCOMPARE(chats(*ventana).size(), 1);
    chats(*ventana).first()->close();
}

void TestMatches::cerrarLaPrincipalCierraLosChats()
{
    RespondedorModales modales;
    auto ventana = ventanaConMatches();
    for (int fila : { 0, 2 })
        abrirLista(
            *ventana, modales, [&](QDialog *, QListWidget *lista) { clicEnEntrada(lista, fila); });
    // Guarded pointers, because the chats are looked at after the window that owns them is gone.
    QList<QPointer<ChatWindow>> abiertos;
    for (ChatWindow *chat : chats(*ventana))
        abiertos << chat;
    QCOMPARE(abiertos.size(), 2);

    ventana->close();
    ventana.reset();
    for (const QPointer<ChatWindow> &chat : abiertos)
        QVERIFY(chat.isNull());
}

// Undoing takes back the last Like alone, so positions 0 and 1 keep their chats; forgetting the
// decisions takes back the three matches.
void TestMatches::matchDeshechoCierraSuChat_data()
{
    QTest::addColumn<QByteArray>("accion");
    // The chats left open, by the match's position before.
    QTest::addColumn<QList<int>>("siguen");
    QTest::newRow("Deshacer the Like that made it")
        << QByteArray("accionDeshacer") << QList { 0, 1 };
    QTest::newRow("Olvidar mis decisiones") << QByteArray("accionOlvidar") << QList<int> {};
}

// A chat lives as long as its match: taken back, the chat closes, so nothing more can be sent
// in it; its draft comes back with the match, and its conversation file stays as it was.
void TestMatches::matchDeshechoCierraSuChat()
{
    QFETCH(QByteArray, accion);
    QFETCH(QList<int>, siguen);
    RespondedorModales modales;
    auto ventana = ventanaConMatches(); // the last Like made the first Ana's match, the third
    QList<QPointer<ChatWindow>> abiertos;
    for (int posicion : { 0, 1, 2 }) {
        QVERIFY(
            QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, posicion)));
        // Qt keeps children in the order they were added, so the newest chat is the last one.
        abiertos << chats(*ventana).last();
    }
    QCOMPARE(chats(*ventana).size(), 3);
    // Sending gives the conversation file some content, so that comparing it later can show a
    // loss.
    enviar(*abiertos.at(2), QStringLiteral("hola"));
    const QString archivo = abiertos.at(2)->archivo();
    const QByteArray guardado = leerArchivo(archivo);
    QVERIFY(!guardado.isEmpty());
    QTextEdit *campo = texto(*abiertos.at(2), "txtMensaje");
    QVERIFY(campo);
    // Typed but not sent, so this text must come back as the draft and must not appear in the
    // file.
    QTest::keyClicks(campo, QStringLiteral("sin enviar"));

    // The answer is set before the action is triggered, since a question would be answered while
    // trigger() is still running.
    modales.respuesta = QMessageBox::Yes;
    ::accion(*ventana, accion.constData())->trigger();
    QTRY_VERIFY(abiertos.at(2).isNull());
    for (int posicion : { 0, 1 })
        QCOMPARE(!abiertos.at(posicion).isNull(), siguen.contains(posicion));
    QCOMPARE(leerArchivo(archivo), guardado);

    // The match again, and its chat with the draft it was closed with.
    if (accion == "accionDeshacer") {
        // Undoing puts row 1, the Ana of Medicina, back on the card. Liking her again makes the
        // match at position 2 once more.
        QCOMPARE(ventana->indiceMostrado(), 1);
        clic(*ventana, "botonLike");
        QVERIFY(QMetaObject::invokeMethod(ventana.get(), "abrirChatConUsuario", Q_ARG(int, 2)));
        ChatWindow *otraVez = chats(*ventana).last();
        QCOMPARE(otraVez->archivo(), archivo);
        QCOMPARE(otraVez->borrador(), QStringLiteral("sin enviar"));
    }
    for (ChatWindow *chat : chats(*ventana))
        chat->close();
}

// Widgets need a QApplication, which QTEST_MAIN creates. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMatches)
#include "tst_matches.moc"
