// SPDX-License-Identifier: GPL-3.0-or-later
#include "carpetascompartidas.h"

#include "apoyo.h"

#include <QtTest>

namespace {
// Checks the record of which folder each pair of users shares and how far the other's file has
// been read. The first tests turn lists of pairs into JSON and back, including damaged input,
// without touching the disk. The later ones go through CarpetasCompartidas, where separate objects
// on the same path stand for successive runs of the program, so what one stores the next must
// find.
const QString lucia = QStringLiteral("lucía_fernández");
const QString ana = QStringLiteral("ana_ruiz");
const QString mateo = QStringLiteral("mateo_rojas");
}

class TestCarpetasCompartidas : public PruebaAislada
{
    Q_OBJECT

private slots:
    void idaYVuelta();
    void leerTolerante_data();
    void leerTolerante();
    void entreEjecuciones();
    void enLaCarpetaDeDatos();
};

void TestCarpetasCompartidas::idaYVuelta()
{
    // The mark's bytes include a NUL, so their length of 5 is given explicitly (é takes two);
    // without it the array would end after the line feed. The second pair has no folder but does
    // have a mark, and must survive as well.
    const QList<ParCompartido> pares {
        { lucia, ana, QStringLiteral("/srv/Sync/Kerimba Ana"), { 4096, QByteArray("\n\0|é", 5) } },
        { lucia, mateo, QString(), { 17, QByteArray("x") } },
    };
    QCOMPARE(leerCompartidas(escribirCompartidas(pares)), pares);
}

void TestCarpetasCompartidas::leerTolerante_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("carpetas");

    QTest::newRow("not JSON") << QByteArray("{\"formato\": 1, \"pares\": [") << QStringList();
    // The entry itself is well formed; the unknown format number alone makes the whole content
    // count as empty.
    QTest::newRow("another format")
        << QByteArray(R"({"formato": 2, "pares": [{"propia": "a", "otra": "b", "carpeta": "/c"}]})")
        << QStringList();
    QTest::newRow("an entry of the wrong type left out") << QByteArray(
        R"({"formato": 1, "pares": [7, {"propia": "a", "otra": "b", "carpeta": "/c"}]})")
                                                         << QStringList { "/c" };
    // The first entry lacks "otra". It is dropped by itself, and the valid one after it is still
    // read.
    QTest::newRow("an entry without its keys left out") << QByteArray(
        R"({"formato": 1, "pares": [{"propia": "a", "carpeta": "/x"}, {"propia": "a", "otra": "b", "carpeta": "/c"}]})")
                                                        << QStringList { "/c" };
    // A damaged mark costs just the reading position: the folder is kept and the mark falls back
    // to its default.
    QTest::newRow("a bad read mark: the pair stays, unread") << QByteArray(
        R"({"formato": 1, "pares": [{"propia": "a", "otra": "b", "carpeta": "/c", "leido": {"posicion": -4, "huella": "!!"}}]})")
                                                             << QStringList { "/c" };
}

void TestCarpetasCompartidas::leerTolerante()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, carpetas);
    QStringList leidas;
    for (const ParCompartido &par : leerCompartidas(contenido)) {
        leidas << par.carpeta;
        // Holds in every row, as the entries carry either no mark or an invalid one.
        QCOMPARE(par.leido, MarcaDeLectura());
    }
    // Where nothing is readable the loop body does not run, so this comparison is what checks
    // those rows.
    QCOMPARE(leidas, carpetas);
}

// Set, read back by the next run, cleared; the read mark goes with a new folder.
void TestCarpetasCompartidas::entreEjecuciones()
{
    const QString ruta = QStringLiteral("datos/compartidas.json");
    const MarcaDeLectura marca { 120, QByteArray("hola\n") };
    {
        // The block ends this object before the next one opens the path, so the values checked
        // there come from the file and not from memory.
        CarpetasCompartidas carpetas(ruta);
        QCOMPARE(carpetas.carpeta(lucia, ana), QString());
        QVERIFY(carpetas.compartir(lucia, ana, QStringLiteral("/media/u/ana")));
        QVERIFY(carpetas.compartir(lucia, mateo, QStringLiteral("/media/u/mateo")));
        QVERIFY(carpetas.marcarLeido(lucia, ana, marca));
    }
    {
        CarpetasCompartidas carpetas(ruta);
        QCOMPARE(carpetas.carpeta(lucia, ana), QStringLiteral("/media/u/ana"));
        // A pair is the own user's with the other: the other's own user shares nothing here.
        QCOMPARE(carpetas.carpeta(ana, lucia), QString());
        QCOMPARE(carpetas.leido(lucia, ana), marca);
        // Naming the same folder again is not a change, so the mark stays.
        QVERIFY(carpetas.compartir(lucia, ana, QStringLiteral("/media/u/ana")));
        QCOMPARE(carpetas.leido(lucia, ana), marca);
        // A position in the old folder's file means nothing in another, so the mark goes back to
        // its default and reading starts over.
        QVERIFY(carpetas.compartir(lucia, ana, QStringLiteral("/media/u/otra")));
        QCOMPARE(carpetas.leido(lucia, ana), MarcaDeLectura());
        QVERIFY(carpetas.dejarDeCompartir(lucia, mateo));
    }
    CarpetasCompartidas carpetas(ruta);
    QCOMPARE(carpetas.carpeta(lucia, ana), QStringLiteral("/media/u/otra"));
    QCOMPARE(carpetas.carpeta(lucia, mateo), QString());

    // A file that cannot be written: the change holds for this run, and says it was not kept.
    escribirArchivo(QStringLiteral("no-es-carpeta"), "x");
    // The parent of this path is a regular file, so writing fails for any user, root included.
    CarpetasCompartidas sinGuardar(QStringLiteral("no-es-carpeta/compartidas.json"));
    QVERIFY(!sinGuardar.compartir(lucia, ana, QStringLiteral("/x")));
    QCOMPARE(sinGuardar.carpeta(lucia, ana), QStringLiteral("/x"));
}

void TestCarpetasCompartidas::enLaCarpetaDeDatos()
{
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(CarpetasCompartidas::rutaPorDefecto(),
        QDir(datos).filePath(QStringLiteral("compartidas.json")));
    // Built without a path, the object must use the default one, which the next line confirms by
    // finding the file there.
    QVERIFY(CarpetasCompartidas().compartir(lucia, ana, QStringLiteral("/x")));
    QVERIFY(QFileInfo::exists(QDir(datos).filePath(QStringLiteral("compartidas.json"))));
}

QTEST_GUILESS_MAIN(TestCarpetasCompartidas)
#include "tst_carpetascompartidas.moc"
