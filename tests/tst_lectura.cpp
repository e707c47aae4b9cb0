// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader says of the card, without a window.
#include "lectura.h"
#include "usuario.h"

#include <QtTest>

using Estado = SesionDeMatches::EstadoDePerfil;

// Qt Test pairs tarjeta() with tarjeta_data() by the _data suffix and runs it once for each row
// added there. Each row gives a profile, the decision on it and the full text expected.
class TestLectura : public QObject
{
    Q_OBJECT

private slots:
    void tarjeta_data();
    void tarjeta();
    void nombre();
};

void TestLectura::tarjeta_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("carrera");
    QTest::addColumn<QStringList>("intereses");
    QTest::addColumn<Estado>("estado");
    QTest::addColumn<QString>("lectura");

    const QStringList tres { "Debate", "Literatura", "Historia" };
    QTest::newRow("undecided") << "Ana Ruiz"
                               << "Derecho" << tres << Estado::SinDecidir
                               << "Ana Ruiz. Carrera: Derecho. Intereses: Debate, Literatura, "
                                  "Historia.";
    QTest::newRow("own profile") << "Yo Mismo"
                                 << "Informática" << tres << Estado::Propio
                                 << "Yo Mismo. Tu perfil. Carrera: Informática. Intereses: "
                                    "Debate, Literatura, Historia.";
    QTest::newRow("liked") << "Eva Sol"
                           << "Medicina" << QStringList { "Piano" } << Estado::ConLike
                           << "Eva Sol. Ya le diste Like. Carrera: Medicina. Intereses: Piano.";
    QTest::newRow("match") << "Luz Mar"
                           << "Biología" << QStringList() << Estado::Match
                           << "Luz Mar. Es un match. Carrera: Biología.";
    // An empty degree and an empty interest list drop their whole sentence, label included, so
    // only the name and its full stop remain.
    QTest::newRow("no degree, no interests")
        << "Luz Mar"
        << "" << QStringList() << Estado::SinDecidir << "Luz Mar.";
    // The pair \r\n counts as one break, so "Dere\r\ncho" gets a single ↵. U+2028 counts as a
    // break too.
    QTest::newRow("line breaks stay one line")
        << "Ana\nRuiz"
        << "Dere\r\ncho" << QStringList { "a\u2028b" } << Estado::SinDecidir
        << "Ana↵Ruiz. Carrera: Dere↵cho. Intereses: a↵b.";
}

void TestLectura::tarjeta()
{
    QFETCH(QString, nombre);
    QFETCH(QString, carrera);
    QFETCH(QStringList, intereses);
    QFETCH(Estado, estado);
    QFETCH(QString, lectura);

    Usuario usuario(nombre, carrera, 21, false, {}, nullptr);
    for (const QString &interes : std::as_const(intereses))
        usuario.agregarInteres(interes);
    QCOMPARE(lecturaDeLaTarjeta(usuario, estado), lectura);
    // The description is the same without the name, which the card's name says.
    const QString nombreEnUnaLinea = lectura.section(QStringLiteral(". "), 0, 0);
    // The 2 skips the ". " after the name: "Ana Ruiz" is 8 characters, so the description starts
    // at index 10, with "Carrera". For "Luz Mar." no ". " is found, the section is all 8
    // characters, and mid(10) lies past the end and gives an empty description.
    const QString descripcion = lectura.mid(nombreEnUnaLinea.size() + 2);
    QCOMPARE(descripcionDeLaTarjeta(usuario, estado), descripcion);
}

void TestLectura::nombre()
{
    QCOMPARE(nombreDeLaTarjeta(Usuario("Ana\nRuiz", "Derecho", 21, false, {}, nullptr)),
        QStringLiteral("Perfil de Ana↵Ruiz"));
}

// This main creates only a QCoreApplication, so nothing these cases reach may need a widget or a
// QPixmap.
QTEST_GUILESS_MAIN(TestLectura)
#include "tst_lectura.moc"
