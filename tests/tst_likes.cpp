// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "apoyo.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reduces matches to their second profile, so that a test can compare plain numbers: matches (0,
// 2) and (0, 3) give { 2, 3 }. One match whose first profile is not 0, the own user, turns the
// whole answer into { -1 }, which no expected list here equals.
QList<int> segundos(const QList<Match> &matches)
{
    QList<int> indices;
    for (const Match &match : matches) {
        if (match.usuario1 != 0)
            return { -1 };
        indices << match.usuario2;
    }
    return indices;
}
}

// Each case builds its own window from a CSV file, presses the card's buttons and compares the
// likes, the matches and the labels with the boxes that RespondedorModales recorded. The responder
// is declared before the window, so it is in place for every box.
class TestLikes : public PruebaAislada
{
    Q_OBJECT

private slots:

    void perfilPropioNoRegistra_data();
    void perfilPropioNoRegistra();
    void matchYContadorAntesDeLaCaja();
    void cicloDeMuestra();
    void dislikeDeUnMatch();

private:
};

void TestLikes::perfilPropioNoRegistra_data()
{
    QTest::addColumn<QByteArray>("boton");
    QTest::newRow("Like") << QByteArray("botonLike");
    QTest::newRow("Dislike") << QByteArray("botonDislike");
}

void TestLikes::perfilPropioNoRegistra()
{
    QFETCH(QByteArray, boton);
    QTemporaryDir dir;
    const QString ruta = dir.filePath("usuarios.csv");
    // The own user says DioLike 1 here: still never liked, never a match.
    escribirArchivo(ruta, "cabecera\nYo Mismo,A,20,1,x,\nOtra Persona,B,21,0,y,\n");

    RespondedorModales modales;
    MainWindow ventana(ruta);
    QCOMPARE(textoDe(ventana, "labelEstado"), QStringLiteral("Tu perfil"));
    // Whichever button is pressed on the own card, the only effect is the step to profile 1.
    clic(ventana, boton.constData());
    QVERIFY(modales.cajas.isEmpty());
    QVERIFY(ventana.listaLikes().isEmpty());
    QVERIFY(ventana.listaMatches().isEmpty());
    QCOMPARE(ventana.indiceMostrado(), 1);
    QCOMPARE(textoDe(ventana, "labelNombre"), QStringLiteral("Nombre: Otra Persona"));
    QCOMPARE(textoDe(ventana, "labelEstado"), QString());
}

// While the match box is open the card still shows the student, already as a match, and the
// counter already counts it.
void TestLikes::matchYContadorAntesDeLaCaja()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    const QString nombre = ventana.listaUsuarios().at(2).nombre();
    // Starting at -1 tells a hook that never ran from a box that opened with no match counted.
    int matchesConLaCaja = -1;
    QString contadorConLaCaja, tarjetaConLaCaja, estadoConLaCaja;
    // The values are copied while the box is open, because by the time clic() returns the card has
    // moved on to profile 3.
    modales.alVerCaja = [&](const CajaVista &) {
        matchesConLaCaja = int(ventana.listaMatches().size());
        contadorConLaCaja = textoDe(ventana, "btnVerMatches");
        tarjetaConLaCaja = textoDe(ventana, "labelNombre");
        estadoConLaCaja = textoDe(ventana, "labelEstado");
    };

    // The first Like falls on the own card and the second on profile 1, which gives no match. The
    // third, on profile 2, opens the box.
    clic(ventana, "botonLike");
    clic(ventana, "botonLike");
    QVERIFY(modales.cajas.isEmpty());
    clic(ventana, "botonLike");

    QCOMPARE(modales.textos(), QStringList { "¡Tienes un match con " + nombre + "!" });
    QCOMPARE(matchesConLaCaja, 1);
    QCOMPARE(contadorConLaCaja, QStringLiteral("Ver Matches (1)"));
    QCOMPARE(tarjetaConLaCaja, "Nombre: " + nombre);
    QCOMPARE(estadoConLaCaja, QStringLiteral("Es un match"));
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (1)"));
    QCOMPARE(ventana.indiceMostrado(), 3);
}

void TestLikes::cicloDeMuestra()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QCOMPARE(usuarios.size(), 10);

    // Each card says what was decided of it: nothing yet in the first cycle.
    QStringList estados, esperados;
    // The label is read before the click, so entry i belongs to profile i. The tenth click, on
    // profile 9, also closes the cycle.
    for (int i = 0; i < 10; ++i) {
        estados << textoDe(ventana, "labelEstado");
        esperados << (i == 0 ? QStringLiteral("Tu perfil") : QString());
        clic(ventana, "botonLike");
    }
    QCOMPARE(estados, esperados);

    QStringList esperadas;
    // Profile 9 is a match and the last card, so its match box comes before the "Fin" box of the
    // same click.
    for (int i : { 2, 3, 5, 7, 9 })
        esperadas << "¡Match!|¡Tienes un match con " + usuarios.at(i).nombre() + "!";
    esperadas << QStringLiteral("Fin|¡No hay más usuarios disponibles!");
    QStringList vistas;
    for (const CajaVista &caja : std::as_const(modales.cajas))
        vistas << caja.titulo + '|' + caja.texto;
    QCOMPARE(vistas, esperadas);
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (5)"));
    QCOMPARE(segundos(ventana.listaMatches()), (QList<int> { 2, 3, 5, 7, 9 }));
    // Ten Likes were pressed but nine are stored: the one on the own card, profile 0, leaves no
    // entry.
    QCOMPARE(ventana.listaLikes(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    QCOMPARE(ventana.indiceMostrado(), 0);
    QCOMPARE(textoDe(ventana, "labelNombre"), "Nombre: " + usuarios.at(0).nombre());

    // A second cycle of likes: only the end-of-list box, no match is made twice.
    modales.cajas.clear();
    estados.clear();
    esperados.clear();
    // The same ten clicks again, now with the decisions of the first cycle showing on the cards.
    for (int i = 0; i < 10; ++i) {
        estados << textoDe(ventana, "labelEstado");
        esperados << (i == 0                          ? QStringLiteral("Tu perfil")
                : QList { 2, 3, 5, 7, 9 }.contains(i) ? QStringLiteral("Es un match")
                                                      : QStringLiteral("Ya le diste Like"));
        clic(ventana, "botonLike");
    }
    QCOMPARE(estados, esperados);
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QCOMPARE(ventana.listaMatches().size(), 5);
    // A repeated Like is stored again, so profile 7 stands twice in the likes, while the matches
    // stay at five.
    QCOMPARE(ventana.listaLikes().count(7), 2);
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (5)"));
}

// A Dislike withdraws the like of a match, not the match, and says so the first time in a
// run, while the card still shows the student.
void TestLikes::dislikeDeUnMatch()
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("usuarios.csv");
    // Only Ana has DioLike 1, so liking all three cards gives one match, with profile 1, and Eva's
    // card ends the list.
    escribirArchivo(ruta, "cabecera\nYo Mismo,A,20,0,x,\nAna Ruiz,B,21,1,y,\nEva Sol,C,22,0,z,\n");
    RespondedorModales modales;
    MainWindow ventana(ruta);
    QString tarjetaConLaCaja;
    modales.alVerCaja = [&](const CajaVista &) {
        // Each box overwrites this text, so it holds what the card showed during the latest one.
        tarjetaConLaCaja = textoDe(ventana, "labelNombre") + '|' + textoDe(ventana, "labelEstado");
    };
    for (const char *paso : { "botonLike", "botonLike", "botonLike" })
        clic(ventana, paso);
    QCOMPARE(modales.titulos(), (QStringList { "¡Match!", "Fin" }));
    modales.cajas.clear();

    // The own card, then Ana: a Dislike of a match.
    clic(ventana, "botonDislike");
    clic(ventana, "botonDislike");
    QCOMPARE(modales.titulos(), QStringList { "Match" });
    QCOMPARE(modales.textos(),
        QStringList { "Un Dislike no deshace un match: Ana Ruiz sigue en tus matches y su chat "
                      "sigue disponible en «Ver Matches». Un match recién hecho se deshace con "
                      "Editar › Deshacer." });
    QCOMPARE(tarjetaConLaCaja, QStringLiteral("Nombre: Ana Ruiz|Es un match"));
    QCOMPARE(segundos(ventana.listaMatches()), QList<int> { 1 });
    // The first cycle's Likes of Ana and Eva are profiles 1 and 2. The Dislike takes out 1 and
    // leaves 2, while the match with 1 stays.
    QCOMPARE(ventana.listaLikes(), QList<int> { 2 });
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (1)"));

    // Once a run: the next cycle's Dislike of her says nothing.
    modales.cajas.clear();
    clic(ventana, "botonDislike"); // Eva, and the end of the list
    clic(ventana, "botonDislike"); // the own card
    QCOMPARE(textoDe(ventana, "labelEstado"), QStringLiteral("Es un match"));
    clic(ventana, "botonDislike");
    // The only box of these three clicks comes from Eva's card, the last of the list. Ana's second
    // Dislike adds none.
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QCOMPARE(segundos(ventana.listaMatches()), QList<int> { 1 });
}

QTEST_MAIN(TestLikes)
#include "tst_likes.moc"
