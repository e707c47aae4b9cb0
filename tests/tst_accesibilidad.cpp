// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told by the windows, through Qt's accessibility layer: the card
// announced as it changes, the menus' keys, the matches list's entries that open their
// chat, the chat's confirmation of a message. The same through the real accessibility bus
// is tests/atspi/arbol.py's.
#include "chatwindow.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "lectura.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QtTest>

namespace {
// What a window's announcer said while this lives: its text each time it showed. (Qt sends
// no accessibility event at all on the offscreen platform, which has no accessibility
// bridge; the events on the bus are tests/atspi/arbol.py's.)
class OidoDeAnuncios : public QObject
{
public:
    explicit OidoDeAnuncios(const QWidget &ventana)
    {
        if (auto *anunciador = ventana.findChild<QWidget *>(QStringLiteral("anunciador")))
            anunciador->installEventFilter(this);
    }
    QStringList dichos;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show)
            dichos << static_cast<QWidget *>(objeto)->accessibleName();
        return false;
    }
};
}

class TestAccesibilidad : public PruebaAislada
{
    Q_OBJECT

private slots:
    void tarjetaAnunciada_data();
    void tarjetaAnunciada();
    void teclasDeLosMenus();
    void teclasDeLosBotones();
    void entradaDeLaListaAbreElChat();
    void envioConfirmado_data();
    void envioConfirmado();

private:
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
};

// Each step leaves the card's name and description telling the profile shown, and one
// notification saying it; the first card is told by the focus, not announced.
void TestAccesibilidad::tarjetaAnunciada_data()
{
    QTest::addColumn<QString>("pasos"); // L(ike), D(islike), U(ndo)
    QTest::addColumn<int>("mostrado");
    QTest::newRow("start") << "" << 0;
    QTest::newRow("Like") << "L" << 1;
    QTest::newRow("Dislike") << "LD" << 2;
    QTest::newRow("undo") << "LDU" << 1;
    QTest::newRow("Like with a match") << "LDL" << 3;
}

void TestAccesibilidad::tarjetaAnunciada()
{
    QFETCH(QString, pasos);
    QFETCH(int, mostrado);
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    auto *tarjeta = hijo<QScrollArea>(ventana, "scrollTarjeta");
    QVERIFY(tarjeta);
    QCOMPARE(tarjeta->accessibleDescription(),
        descripcionDeLaTarjeta(
            ventana.listaUsuarios().at(0), SesionDeMatches::EstadoDePerfil::Propio));
    OidoDeAnuncios oido(ventana);
    for (const QChar paso : pasos) {
        if (paso == u'U')
            accion(ventana, "accionDeshacer")->trigger();
        else
            clic(ventana, paso == u'L' ? "botonLike" : "botonDislike");
    }

    QCOMPARE(ventana.indiceMostrado(), mostrado);
    const Usuario &usuario = ventana.listaUsuarios().at(mostrado);
    const auto estado = mostrado == 0 ? SesionDeMatches::EstadoDePerfil::Propio
                                      : SesionDeMatches::EstadoDePerfil::SinDecidir;
    const QString lectura = lecturaDeLaTarjeta(usuario, estado);
    QCOMPARE(tarjeta->accessibleName(), nombreDeLaTarjeta(usuario));
    QCOMPARE(tarjeta->accessibleDescription(), descripcionDeLaTarjeta(usuario, estado));
    QCOMPARE(oido.dichos.size(), pasos.size());
    if (!pasos.isEmpty())
        QCOMPARE(oido.dichos.last(), lectura);
    // A resize shows the same card again, and says nothing.
    oido.dichos.clear();
    ventana.resize(ventana.size() + QSize(10, 10));
    QTRY_COMPARE(tarjeta->accessibleDescription(), descripcionDeLaTarjeta(usuario, estado));
    QVERIFY(oido.dichos.isEmpty());
}

// Every menu and every item has a letter of its own, or a shortcut; F10 opens the first
// menu.
void TestAccesibilidad::teclasDeLosMenus()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    auto *barra = hijo<QMenuBar>(ventana, "menuBar");
    QVERIFY(barra);
    QSet<QKeySequence> deLaBarra;
    for (QAction *menu : barra->actions()) {
        const QKeySequence letra = QKeySequence::mnemonic(menu->text());
        QVERIFY2(!letra.isEmpty(), qPrintable(menu->text()));
        QVERIFY2(!deLaBarra.contains(letra), qPrintable(menu->text()));
        deLaBarra << letra;
        QSet<QKeySequence> delMenu;
        for (QAction *item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QKeySequence propia = QKeySequence::mnemonic(item->text());
            QVERIFY2(!propia.isEmpty(), qPrintable(item->text()));
            QVERIFY2(!delMenu.contains(propia), qPrintable(item->text()));
            delMenu << propia;
        }
    }
    QTest::keyClick(&ventana, Qt::Key_F10);
    QTRY_VERIFY(hijo<QMenu>(ventana, "menuArchivo")->isVisible());
    hijo<QMenu>(ventana, "menuArchivo")->close();
}

// Each button's own key does what a click does.
void TestAccesibilidad::teclasDeLosBotones()
{
    RespondedorModales modales;
    bool lista = false;
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        lista = dialogo->findChild<QListWidget *>(QStringLiteral("listaMatches"));
        dialogo->close();
    };
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    QTest::keyClick(&ventana, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(ventana.indiceMostrado(), 1);
    QTest::keyClick(&ventana, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(ventana.indiceMostrado(), 2);
    QTest::keyClick(&ventana, Qt::Key_L, Qt::AltModifier); // a match
    QTRY_COMPARE(ventana.listaMatches().size(), 1);
    // The match box took the activation.
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    QTest::keyClick(&ventana, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(lista);
}

// The entry's first action is "Press", and it opens the chat of that match, as Enter does.
void TestAccesibilidad::entradaDeLaListaAbreElChat()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    for (const char *paso : { "botonLike", "botonDislike", "botonLike", "botonLike" })
        clic(ventana, paso); // matches with the students at 2 and 3
    QCOMPARE(ventana.listaMatches().size(), 2);
    const QString segundo = ventana.listaUsuarios().at(3).nombre();
    bool visto = false;
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        visto = true;
        auto *lista = dialogo->findChild<QListWidget *>(QStringLiteral("listaMatches"));
        QVERIFY(lista);
        QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(lista);
        QVERIFY(interfaz);
        QCOMPARE(interfaz->childCount(), 2);
        QAccessibleInterface *entrada = interfaz->child(1);
        QVERIFY(entrada);
        QCOMPARE(entrada->role(), QAccessible::ListItem);
        QCOMPARE(entrada->text(QAccessible::Name), segundo);
        QCOMPARE(interfaz->indexOfChild(entrada), 1);
        QAccessibleActionInterface *acciones = entrada->actionInterface();
        QVERIFY(acciones);
        QCOMPARE(acciones->actionNames().value(0), QAccessibleActionInterface::pressAction());
        acciones->doAction(QAccessibleActionInterface::pressAction());
    };
    clic(ventana, "btnVerMatches");
    QVERIFY(visto);
    ChatWindow *chat = nullptr;
    QTRY_VERIFY(chat = ventana.findChild<ChatWindow *>());
    QTRY_VERIFY(chat->isVisible());
    QCOMPARE(chat->windowTitle(), "Chat con " + segundo);
    chat->close();
}

// A message sent is confirmed in words, an unsaved one too, at once and in the field's
// description.
void TestAccesibilidad::envioConfirmado_data()
{
    QTest::addColumn<bool>("guardable");
    QTest::addColumn<QString>("dicho");
    QTest::newRow("saved") << true << "Mensaje enviado";
    QTest::newRow("not saved") << false << "No se pudo guardar el mensaje";
}

void TestAccesibilidad::envioConfirmado()
{
    QFETCH(bool, guardable);
    QFETCH(QString, dicho);
    RespondedorModales modales;
    ChatWindow chat(&yo, &ana);
    if (!guardable)
        QVERIFY(QDir().mkpath(chat.archivo())); // a folder where the file would go
    QVERIFY(mostrarActiva(chat));
    OidoDeAnuncios oido(chat);
    enviar(chat, QStringLiteral("hola"));
    QCOMPARE(oido.dichos, QStringList { dicho });
    QVERIFY2(texto(chat, "txtMensaje")->accessibleDescription().startsWith(dicho + u'.'),
        qPrintable(texto(chat, "txtMensaje")->accessibleDescription()));
    QCOMPARE(modales.cajas.size(), guardable ? 0 : 1);
    chat.close();
}

QTEST_MAIN(TestAccesibilidad)
#include "tst_accesibilidad.moc"
