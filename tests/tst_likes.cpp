// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "apoyo.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

class TestLikes : public PruebaAislada
{
    Q_OBJECT

private slots:

    void perfilPropioNoRegistra_data();
    void perfilPropioNoRegistra();
    void matchAntesDeLaCajaYContadorDespues();
    void cicloDeMuestra();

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
    clic(ventana, boton.constData());
    QVERIFY(modales.cajas.isEmpty());
    QVERIFY(ventana.listaLikes().isEmpty());
    QVERIFY(ventana.listaMatches().isEmpty());
    QCOMPARE(ventana.indiceMostrado(), 1);
    QCOMPARE(textoDe(ventana, "labelNombre"), QStringLiteral("Nombre: Otra Persona"));
}

void TestLikes::matchAntesDeLaCajaYContadorDespues()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    const QString nombre = ventana.listaUsuarios().at(2).nombre();
    int matchesConLaCaja = -1;
    QString contadorConLaCaja, tarjetaConLaCaja;
    modales.alVerCaja = [&](const CajaVista &) {
        matchesConLaCaja = int(ventana.listaMatches().size());
        contadorConLaCaja = textoDe(ventana, "btnVerMatches");
        tarjetaConLaCaja = textoDe(ventana, "labelNombre");
    };

    clic(ventana, "botonLike");
    clic(ventana, "botonLike");
    QVERIFY(modales.cajas.isEmpty());
    clic(ventana, "botonLike");

    QCOMPARE(modales.textos(), QStringList { "¡Tienes un match con " + nombre + "!" });
    QCOMPARE(matchesConLaCaja, 1);
    QCOMPARE(contadorConLaCaja, QStringLiteral("Ver Matches (0)"));
    QCOMPARE(tarjetaConLaCaja, "Nombre: " + nombre);
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (1)"));
    QCOMPARE(ventana.indiceMostrado(), 3);
}

void TestLikes::cicloDeMuestra()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QCOMPARE(usuarios.size(), 10);

    for (int i = 0; i < 10; ++i)
        clic(ventana, "botonLike");

    QStringList esperadas;
    for (int i : { 2, 3, 5, 7, 9 })
        esperadas << "¡Match!|¡Tienes un match con " + usuarios.at(i).nombre() + "!";
    esperadas << QStringLiteral("Fin|¡No hay más usuarios disponibles!");
    QStringList vistas;
    for (const CajaVista &caja : std::as_const(modales.cajas))
        vistas << caja.titulo + '|' + caja.texto;
    QCOMPARE(vistas, esperadas);
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (5)"));
    QCOMPARE(segundos(ventana.listaMatches()), (QList<int> { 2, 3, 5, 7, 9 }));
    QCOMPARE(ventana.listaLikes(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    QCOMPARE(ventana.indiceMostrado(), 0);
    QCOMPARE(textoDe(ventana, "labelNombre"), "Nombre: " + usuarios.at(0).nombre());

    // A second cycle of likes: only the end-of-list box, no match is made twice.
    modales.cajas.clear();
    for (int i = 0; i < 10; ++i)
        clic(ventana, "botonLike");
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QCOMPARE(ventana.listaMatches().size(), 5);
    QCOMPARE(ventana.listaLikes().count(7), 2);
    QCOMPARE(textoDe(ventana, "btnVerMatches"), QStringLiteral("Ver Matches (5)"));
}

QTEST_MAIN(TestLikes)
#include "tst_likes.moc"
