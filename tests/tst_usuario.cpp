// SPDX-License-Identifier: GPL-3.0-or-later
#include "usuario.h"

#include "almacenfotos.h"
#include "apoyo.h"
#include "conversacion.h"
#include "perfilcsv.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the Usuario record: its photo, the joined text of its interests, its conversation key and
// what its copies carry. Photos come from packaged resources, from files written into a temporary
// directory, or from a shared photo store asked through the record. Where a test cares about
// warnings, a CapturaLog is made before the record, since a record without a store tries its photo
// while being built. Slots ending in _data supply the rows that the slot of the same name fetches,
// one run per row.
class TestUsuario : public QObject
{
    Q_OBJECT

private slots:
    void fotosDelPaquete_data();
    void fotosDelPaquete();
    void fotoQueNoCarga_data();
    void fotoQueNoCarga();
    void sinImagenNoAvisa();
    void fotoDeLadoDerecha();
    void textoIntereses_data();
    void textoIntereses();
    void copiaIndependiente();
    void claveConversacion();
    void fotoDelAlmacen();
};

void TestUsuario::fotosDelPaquete_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("tamano");
    // No two of the six sizes are equal, so the size check also catches one picture loaded in
    // place of another.
    QTest::newRow("usuario1") << ":/imagenes/usuario1.jpg" << QSize(214, 207);
    QTest::newRow("usuario2") << ":/imagenes/usuario2.jpg" << QSize(210, 210);
    QTest::newRow("usuario3") << ":/imagenes/usuario3.jpg" << QSize(212, 211);
    QTest::newRow("usuario4") << ":/imagenes/usuario4.jpg" << QSize(203, 210);
    QTest::newRow("usuario5") << ":/imagenes/usuario5.jpg" << QSize(212, 209);
    QTest::newRow("usuario6") << ":/imagenes/usuario6.jpg" << QSize(204, 209);
}

void TestUsuario::fotosDelPaquete()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, tamano);
    CapturaLog log;
    const Usuario usuario("Ana", "Medicina", 21, true, ruta);
    QVERIFY(!usuario.foto().isNull());
    QCOMPARE(usuario.foto().size(), tamano);
    QCOMPARE(usuario.imagen(), ruta);
    QVERIFY(log.mensajes().isEmpty());
}

void TestUsuario::fotoQueNoCarga_data()
{
    QTest::addColumn<QString>("nombreArchivo");
    QTest::addColumn<QByteArray>("contenido");
    // Empty content means that no file is written and the path is used as it stands; the two rows
    // with content get a real file that is not an image.
    QTest::newRow("missing resource") << ":/imagenes/usuario7.jpg" << QByteArray();
    QTest::newRow("missing file") << "no-existe.jpg" << QByteArray();
    QTest::newRow("text named .jpg") << "texto.jpg" << QByteArray("no soy una foto\n");
    QTest::newRow("path with a quote") << "mi \"foto\".jpg" << QByteArray("x");
}

void TestUsuario::fotoQueNoCarga()
{
    QFETCH(QString, nombreArchivo);
    QFETCH(QByteArray, contenido);

    QTemporaryDir dir;
    QString ruta = nombreArchivo;
    // Only names that come with content move into the temporary directory, so ruta is either a
    // path that leads nowhere or a file that opens but cannot be decoded.
    if (!contenido.isEmpty()) {
        ruta = dir.filePath(nombreArchivo);
        escribirArchivo(ruta, contenido);
    }

    CapturaLog log;
    const Usuario usuario("Ana", "Medicina", 21, true, ruta);
    QVERIFY(usuario.foto().isNull());
    // The record keeps the path it was given even when the picture fails to load.
    QCOMPARE(usuario.imagen(), ruta);

    // The warning quotes the path and escapes the quotes inside it: mi "foto".jpg must appear as
    // mi \"foto\".jpg. Comparing the whole list also demands exactly one message.
    QString citada = ruta;
    citada.replace(u'"', QStringLiteral("\\\""));
    QCOMPARE(log.mensajes(), QStringList { "No se pudo cargar la imagen: \"" + citada + '"' });
}

// An empty path means a person without a photo, which is no failure: the photo is null as for a
// missing file, but nothing is logged.
void TestUsuario::sinImagenNoAvisa()
{
    CapturaLog log;
    const Usuario usuario("Ana", "Medicina", 21, true, QString());
    QVERIFY(usuario.foto().isNull());
    QVERIFY(log.mensajes().isEmpty());
}

// A phone portrait stored sideways, with orientation 6 (turn a quarter clockwise): the
// record holds it upright, the stored left edge at the top.
void TestUsuario::fotoDeLadoDerecha()
{
    // Blue, with the ten leftmost columns red. Turned clockwise, the 60 by 30 picture becomes 30
    // by 60 and the red columns become rows 0 to 9.
    QImage guardada(60, 30, QImage::Format_RGB32);
    guardada.fill(Qt::blue);
    for (int y = 0; y < guardada.height(); ++y) {
        for (int x = 0; x < 10; ++x)
            guardada.setPixelColor(x, y, Qt::red);
    }
    QTemporaryDir dir;
    const QString ruta = dir.filePath("retrato.jpg");
    escribirArchivo(ruta, jpeg(guardada, 6));

    CapturaLog log;
    const Usuario usuario("Ana", "Medicina", 21, true, ruta);
    const QImage foto = usuario.foto().toImage();
    QCOMPARE(foto.size(), QSize(30, 60));
    // The size alone would also fit a turn the other way, so one point near each end is checked:
    // row 2 must be red and row 57 blue. The bounds are loose because JPEG does not keep colours
    // exactly.
    QVERIFY(foto.pixelColor(15, 2).red() > 200 && foto.pixelColor(15, 2).blue() < 60);
    QVERIFY(foto.pixelColor(15, 57).blue() > 200 && foto.pixelColor(15, 57).red() < 60);
    QVERIFY(log.mensajes().isEmpty());
}

void TestUsuario::textoIntereses_data()
{
    QTest::addColumn<QStringList>("intereses");
    QTest::addColumn<QString>("texto");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one, unchanged") << QStringList { " Cine " } << " Cine ";
    QTest::newRow("three") << QStringList { "Debate", "Literatura", "Historia" }
                           << "Debate, Literatura, Historia";
    // Entries are joined with a comma and a space and none is dropped, so the empty one leaves two
    // separators in a row.
    QTest::newRow("empty entry keeps its separators") << QStringList { "a", "", "b" } << "a, , b";
}

void TestUsuario::textoIntereses()
{
    QFETCH(QStringList, intereses);
    QFETCH(QString, texto);
    Usuario usuario("Ana", "Medicina", 21, false, QString());
    // Added one at a time, so the comparison of the lists below also covers their order.
    for (const QString &interes : intereses)
        usuario.agregarInteres(interes);
    QCOMPARE(usuario.intereses(), intereses);
    QCOMPARE(usuario.textoIntereses(), texto);
}

void TestUsuario::copiaIndependiente()
{
    // Held in an optional so that the original can be destroyed before the copy is read; a copy
    // that still leaned on it would show here.
    std::optional<Usuario> original(
        std::in_place, "Ana Ruiz", "Medicina", 21, true, ":/imagenes/usuario2.jpg");
    original->agregarInteres("Piano");
    const Usuario copia = *original;
    original.reset();
    QCOMPARE(copia.nombre(), QStringLiteral("Ana Ruiz"));
    QCOMPARE(copia.carrera(), QStringLiteral("Medicina"));
    QCOMPARE(copia.edad(), 21);
    QVERIFY(copia.dioLike());
    QCOMPARE(copia.textoIntereses(), QStringLiteral("Piano"));
    QCOMPARE(copia.foto().size(), QSize(210, 210));
}

// A record made alone goes by its name's key; the records of a profile file get the keys
// worked out over all its rows, and the records' copies carry them.
void TestUsuario::claveConversacion()
{
    const Usuario solo("ana ruiz", "Derecho", 23, true, {});
    QCOMPARE(solo.claveConversacion(), QStringLiteral("ana_ruiz"));

    // The last two names differ only in case and both reduce to ana_ruiz. The earlier row keeps
    // that key and the later one gets it with a hyphen and a suffix, although the same name made
    // alone above has the plain key.
    const QList<FilaPerfil> filas { { "Bb Cc", "X", 22, false, { "Piano" }, {} },
        { "Ana Ruiz", "Medicina", 21, true, {}, {} }, { "ana ruiz", "Derecho", 23, true, {}, {} } };
    const QList<Usuario> usuarios = usuariosDePerfiles(filas, nullptr);
    QCOMPARE(usuarios.size(), 3);
    QCOMPARE(usuarios.at(0).intereses(), QStringList { "Piano" });
    QCOMPARE(usuarios.at(2).carrera(), QStringLiteral("Derecho"));
    QVERIFY(usuarios.at(2).dioLike());
    QStringList claves;
    for (const Usuario &usuario : std::as_const(usuarios))
        claves << usuario.claveConversacion();
    // The keys must be those clavesConversacion gives for the same rows in the same order, so code
    // holding only the rows finds the same conversations.
    QCOMPARE(claves, clavesConversacion(filas));
    QCOMPARE(claves.at(1), QStringLiteral("ana_ruiz"));
    QVERIFY(claves.at(2).startsWith(QStringLiteral("ana_ruiz-")));
    const Usuario copia = usuarios.at(2);
    QCOMPARE(copia.claveConversacion(), claves.at(2));
}

// A record left to a photo store gets its photo from there when asked, decoded then, the
// same pixels as a record that decoded it itself; records naming one photo share it, and a
// copy keeps it after the window's own references are gone.
void TestUsuario::fotoDelAlmacen()
{
    CacheTemporal cache;
    CapturaLog log;
    auto fotos = std::make_shared<AlmacenFotos>(QSize(500, 500));
    // An optional again, so that this record can go before its copy is asked for the photo.
    std::optional<Usuario> ana(
        std::in_place, "Ana", "Medicina", 21, true, ":/imagenes/usuario2.jpg", fotos);
    const Usuario eva("Eva", "Derecho", 22, false, ":/imagenes/usuario2.jpg", fotos);
    const Usuario sin("Luz", "Arte", 23, false, QString(), fotos);
    const Usuario falta("Sol", "Arte", 23, false, ":/imagenes/usuario9.jpg", fotos);
    QCOMPARE(log.mensajes(), QStringList()); // nothing tried while the records are made

    const Usuario propia("Ana", "Medicina", 21, true, ":/imagenes/usuario2.jpg");
    // Compared by pixels, because the two pixmaps were decoded separately and their cache keys
    // would differ.
    QCOMPARE(ana->foto().toImage(), propia.foto().toImage());
    // Equal cache keys mean one shared pixmap, not merely two equal pictures.
    QCOMPARE(eva.foto().cacheKey(), ana->foto().cacheKey());
    QVERIFY(sin.foto().isNull());
    QVERIFY(falta.foto().isNull());
    // Asked a second time on purpose: the list below holds one warning, so a failed photo is
    // reported once however often it is wanted. It also shows that the record without a path
    // logged nothing.
    QVERIFY(falta.foto().isNull());
    QCOMPARE(
        log.mensajes(), QStringList { "No se pudo cargar la imagen: \":/imagenes/usuario9.jpg\"" });

    const Usuario copia = *ana;
    ana.reset();
    fotos.reset();
    QCOMPARE(copia.foto().size(), QSize(210, 210));
    QCOMPARE(copia.imagen(), QStringLiteral(":/imagenes/usuario2.jpg"));
}

QTEST_MAIN(TestUsuario)
#include "tst_usuario.moc"
