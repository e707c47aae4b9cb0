// SPDX-License-Identifier: GPL-3.0-or-later
#include "decodificacion.h"
#include "fotos.h"

#include "apoyo.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// Red on the left half, blue on the right: where the red lands tells how the photo turned.
QImage mitades(const QSize &tamano)
{
    // Format_RGB32 keeps one 32-bit QRgb per pixel, which is what lets a scan line be filled below
    // as an array of QRgb.
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    for (int y = 0; y < tamano.height(); ++y) {
        QRgb *linea = reinterpret_cast<QRgb *>(imagen.scanLine(y));
        std::fill(linea, linea + tamano.width() / 2, qRgb(255, 0, 0));
    }
    return imagen;
}

// `donde` is a fraction of the image, from 0 to 1 on both axes, so one position serves images of
// different sizes. Scaling by width - 1 and height - 1 keeps 1.0 on the last pixel: (0.9, 0.5) in
// a 40x20 image reads pixel (35, 9).
bool esColor(const QImage &imagen, const QPointF &donde, Qt::GlobalColor color)
{
    const QPoint punto(
        int(donde.x() * (imagen.width() - 1)), int(donde.y() * (imagen.height() - 1)));
    const QColor visto = imagen.pixelColor(punto);
    const QColor esperado(color);
    // JPEG is lossy; the halves still read plainly as red or blue.
    return qAbs(visto.red() - esperado.red()) < 40 && qAbs(visto.blue() - esperado.blue()) < 40
        && visto.green() < 40;
}
}

// Data-driven checks of the size bound, of decoding one photo and of decoding a list. The JPEG
// files are written into temporary folders as the tests run.
class TestFotos : public QObject
{
    Q_OBJECT

private slots:
    void limite_data();
    void limite();
    void decodificar_data();
    void decodificar();
    void queNoSeDecodifica();
    void variasALaVez();
};

// The card rows expect the bound to grow with the screen's pixel ratio: 500, 750, 1000. The last
// two rows expect a 500 floor on each side by itself: a 400x100 box gets 800 across, yet 500 down.
void TestFotos::limite_data()
{
    QTest::addColumn<QSize>("caja");
    QTest::addColumn<qreal>("proporcion");
    QTest::addColumn<QSize>("limite");
    QTest::newRow("card box, ordinary screen") << cajaFoto << 1.0 << QSize(500, 500);
    QTest::newRow("card box, 1.5") << cajaFoto << 1.5 << QSize(750, 750);
    QTest::newRow("card box, 2") << cajaFoto << 2.0 << QSize(1000, 1000);
    QTest::newRow("small box keeps the floor") << QSize(100, 50) << 2.0 << QSize(500, 500);
    QTest::newRow("wide box") << QSize(400, 100) << 1.0 << QSize(800, 500);
}

void TestFotos::limite()
{
    QFETCH(QSize, caja);
    QFETCH(qreal, proporcion);
    QFETCH(QSize, limite);
    QCOMPARE(limiteFoto(caja, proporcion), limite);
}

// `rojo` and `azul` are fractions of the decoded image, so they give where the stored left and
// right halves must end up once the orientation is applied.
void TestFotos::decodificar_data()
{
    QTest::addColumn<QSize>("guardada");
    QTest::addColumn<int>("orientacion");
    QTest::addColumn<QSize>("limite");
    QTest::addColumn<QSize>("decodificada");
    QTest::addColumn<QPointF>("rojo");
    QTest::addColumn<QPointF>("azul");

    const QPointF izquierda(0.1, 0.5), derecha(0.9, 0.5), arriba(0.5, 0.1), abajo(0.5, 0.9);
    const QSize normal(500, 500);
    QTest::newRow("no tag, as stored")
        << QSize(40, 20) << 0 << normal << QSize(40, 20) << izquierda << derecha;
    // EXIF orientation 6 asks for a quarter turn clockwise: the stored left half comes out on top,
    // and 40x20 becomes 20x40.
    QTest::newRow("orientation 6, portrait upright")
        << QSize(40, 20) << 6 << normal << QSize(20, 40) << arriba << abajo;
    QTest::newRow("orientation 8, turned the other way")
        << QSize(40, 20) << 8 << normal << QSize(20, 40) << abajo << arriba;
    QTest::newRow("fits: its own size")
        << QSize(480, 360) << 0 << normal << QSize(480, 360) << izquierda << derecha;
    // The longer side sets the scale: 4000 to 500 is one eighth, so 3000 becomes 375.
    QTest::newRow("camera size, within the bound")
        << QSize(4000, 3000) << 0 << normal << QSize(500, 375) << izquierda << derecha;
    // The expected size is that of the upright photo: 3000x4000 shrinks by eight to 375x500.
    QTest::newRow("camera size taken sideways")
        << QSize(4000, 3000) << 6 << normal << QSize(375, 500) << arriba << abajo;
    QTest::newRow("camera size, denser screen")
        << QSize(4000, 3000) << 1 << QSize(1000, 1000) << QSize(1000, 750) << izquierda << derecha;
}

void TestFotos::decodificar()
{
    QFETCH(QSize, guardada);
    QFETCH(int, orientacion);
    QFETCH(QSize, limite);
    QFETCH(QSize, decodificada);
    QFETCH(QPointF, rojo);
    QFETCH(QPointF, azul);

    QTemporaryDir dir;
    const QString ruta = dir.filePath("foto.jpg");
    escribirArchivo(ruta, jpeg(mitades(guardada), orientacion));

    const QImage foto = decodificarFoto(ruta, limite);
    // The size goes first: a null image fails here and the test returns before esColor reads a
    // pixel from it.
    QCOMPARE(foto.size(), decodificada);
    QVERIFY(esColor(foto, rojo, Qt::red));
    QVERIFY(esColor(foto, azul, Qt::blue));
}

void TestFotos::queNoSeDecodifica()
{
    QTemporaryDir dir;
    const QString texto = dir.filePath("texto.jpg");
    escribirArchivo(texto, "no soy una foto\n");
    const QString cortada = dir.filePath("cortada.jpg");
    // Just the first 40 bytes of a JPEG are kept, so the file starts like a photo and then stops.
    escribirArchivo(cortada, jpeg(mitades(QSize(40, 20)), 6).left(40));
    for (const QString &ruta : { texto, cortada, dir.filePath("no-existe.jpg"), QString() })
        QVERIFY2(decodificarFoto(ruta, QSize(500, 500)).isNull(), qPrintable(ruta));
}

// The photos come back in the order asked, each as decoding it alone gives it; a path
// named twice is decoded once; progress is told on the caller's thread, in order.
void TestFotos::variasALaVez()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg");
    const QString b = dir.filePath("b.jpg");
    const QString mala = dir.filePath("mala.jpg");
    escribirArchivo(a, jpeg(mitades(QSize(30, 20))));
    // Tagged 6, this one is 800x1200 upright; fitting 1200 into 500 leaves a width of 333.3, hence
    // the 333x500 checked below.
    escribirArchivo(b, jpeg(mitades(QSize(1200, 800)), 6));
    escribirArchivo(mala, "x");
    // Eight entries, but five different paths that are not empty: a, mala, b, falta.jpg and the
    // resource. That is the total the progress calls must report.
    const QStringList rutas { a, QString(), mala, b, a, dir.filePath("falta.jpg"), b,
        QStringLiteral(":/imagenes/usuario3.jpg") };

    QList<QPair<int, int>> avances;
    bool otroHilo = false;
    const QList<QImage> fotos
        = decodificarFotos(rutas, QSize(500, 500), [&](int hechas, int total) {
              avances.append({ hechas, total });
              // A single call from another thread leaves the flag set, whatever thread the later
              // calls come from.
              otroHilo = otroHilo || QThread::currentThread() != thread();
          });

    QCOMPARE(fotos.size(), rutas.size());
    for (int i = 0; i < rutas.size(); ++i)
        QCOMPARE(fotos.at(i), decodificarFoto(rutas.at(i), QSize(500, 500)));
    QCOMPARE(fotos.at(3).size(), QSize(333, 500));
    QVERIFY(fotos.at(1).isNull() && fotos.at(2).isNull() && fotos.at(5).isNull());
    QVERIFY(!fotos.at(7).isNull());
    // Equal pixels would not be enough here: two separate decodings have different cache keys, so
    // equal keys show that both entries share one image.
    QCOMPARE(fotos.at(4).cacheKey(), fotos.at(0).cacheKey());
    QCOMPARE(fotos.at(6).cacheKey(), fotos.at(3).cacheKey());
    // One call before the first photo and one after each of the five, the unreadable ones counted
    // too.
    QCOMPARE(avances,
        (QList<QPair<int, int>> { { 0, 5 }, { 1, 5 }, { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 } }));
    QVERIFY(!otroHilo);
}

// Only a QCoreApplication runs, so the decoding has to work without a GUI application.
QTEST_GUILESS_MAIN(TestFotos)
#include "tst_fotos.moc"
