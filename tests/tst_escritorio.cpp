// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "escritorio.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "usuario.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

namespace {
const QString carpetaIcono = QStringLiteral(KERIMBA_RECURSOS "/icono");

QString pngDelRepositorio(int lado)
{
    return carpetaIcono + QStringLiteral("/kerimba-%1.png").arg(lado);
}

// The largest difference of one channel between two images of the same size.
int diferenciaMayor(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    int mayor = 0;
    for (int fila = 0; fila < x.height(); ++fila) {
        const uchar *p = x.constScanLine(fila);
        const uchar *q = y.constScanLine(fila);
        for (qsizetype i = 0; i < qsizetype(x.width()) * 4; ++i)
            mayor = std::max(mayor, std::abs(int(p[i]) - int(q[i])));
    }
    return mayor;
}

// Whether the colour at a point of the icon, scaled from the 16-unit grid it is
// drawn on, is near `esperado` and opaque.
bool colorCerca(const QImage &imagen, QPointF enLaRejilla, QColor esperado)
{
    const qreal escala = imagen.width() / 16.0;
    const QColor visto = imagen.pixelColor((enLaRejilla * escala).toPoint());
    return visto.alpha() == 255 && std::abs(visto.red() - esperado.red()) < 8
        && std::abs(visto.green() - esperado.green()) < 8
        && std::abs(visto.blue() - esperado.blue()) < 8;
}

qint64 claveDe(const QWidget &ventana)
{
    return ventana.windowIcon().cacheKey();
}
}

class TestEscritorio : public PruebaAislada
{
    Q_OBJECT

private slots:
    void initTestCase();

    void iconoATodosLosLados_data();
    void iconoATodosLosLados();
    void pngsAlDiaConElSvg_data();
    void pngsAlDiaConElSvg();
    void entradaDeEscritorioDelId();
    void todasLasVentanasLlevanElIcono();
    void emojiALaAlturaDelTexto();

private:
};

void TestEscritorio::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    presentarseAlEscritorio();
}

void TestEscritorio::iconoATodosLosLados_data()
{
    QTest::addColumn<int>("lado");
    for (const int lado : ladosDelIcono())
        QTest::addRow("%d px", lado) << lado;
}

void TestEscritorio::iconoATodosLosLados()
{
    QFETCH(int, lado);

    const QIcon icono = QApplication::windowIcon();
    QVERIFY(icono.availableSizes().contains(QSize(lado, lado)));
    // Drawn at this size, not scaled from another one.
    const QImage dibujado = icono.pixmap(QSize(lado, lado)).toImage();
    QCOMPARE(dibujado.size(), QSize(lado, lado));
    const QImage archivo(pngDelRepositorio(lado));
    QCOMPARE(archivo.size(), QSize(lado, lado));
    // A pixmap holds premultiplied alpha, which rounds a channel by one at most.
    QVERIFY(diferenciaMayor(dibujado, archivo) <= 1);

    // The speech bubble in the program's blue, the heart in the Like green, and
    // the corner left transparent.
    QVERIFY(colorCerca(dibujado, { 5.5, 4.5 }, QColor(0x2e86c1)));
    QVERIFY(colorCerca(dibujado, { 11.25, 11.5 }, QColor(0x51cf66)));
    QCOMPARE(dibujado.pixelColor(lado - 1, 0).alpha(), 0);
}

void TestEscritorio::pngsAlDiaConElSvg_data()
{
    iconoATodosLosLados_data();
}

// The PNGs are committed beside their SVG source (scripts/iconos makes them):
// an SVG changed without them shows here.
void TestEscritorio::pngsAlDiaConElSvg()
{
    QFETCH(int, lado);
#ifdef Q_OS_WIN
    QSKIP("rsvg-convert is a Linux program, which a Windows test cannot start");
#endif
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        QSKIP("rsvg-convert is not installed (scripts/deps installs librsvg2-bin)");
    QProcess proceso;
    proceso.start(rsvg,
        { QStringLiteral("--width"), QString::number(lado), QStringLiteral("--height"),
            QString::number(lado), carpetaIcono + QStringLiteral("/kerimba.svg") });
    QVERIFY(proceso.waitForFinished(60000));
    QCOMPARE(proceso.exitCode(), 0);
    const QImage renderizado = QImage::fromData(proceso.readAllStandardOutput(), "PNG");
    QCOMPARE(renderizado.size(), QSize(lado, lado));
    // Another librsvg may round an edge pixel differently, nothing more.
    QVERIFY(diferenciaMayor(renderizado, QImage(pngDelRepositorio(lado))) <= 4);
}

void TestEscritorio::entradaDeEscritorioDelId()
{
    const QString id = QGuiApplication::desktopFileName();
    QVERIFY(QFile::exists(QStringLiteral(KERIMBA_RECURSOS "/") + id + QStringLiteral(".desktop")));
    QVERIFY(
        QFile::exists(QStringLiteral(KERIMBA_RECURSOS "/") + id + QStringLiteral(".metainfo.xml")));
}

// No window sets an icon of its own, so each one shows the program's, and so
// does the window the window system gets.
void TestEscritorio::todasLasVentanasLlevanElIcono()
{
    const qint64 programa = QApplication::windowIcon().cacheKey();

    RespondedorModales modales;
    qint64 deLaCaja = 0;
    modales.alVerCaja = [&](const CajaVista &) {
        if (QWidget *caja = QApplication::activeModalWidget())
            deLaCaja = claveDe(*caja);
    };
    MainWindow principal(QStringLiteral(KERIMBA_MUESTRA));
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    QCOMPARE(claveDe(principal), programa);
    QCOMPARE(principal.windowHandle()->icon().cacheKey(), programa);
    principal.activateWindow(); // the arrow keys are the active window's
    QVERIFY(QTest::qWaitForWindowActive(&principal));

    // The third profile has liked the user: a Like there is a match, and its box.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&principal, Qt::Key_Right);
    QTRY_COMPARE(modales.titulos(), QStringList { "¡Match!" });
    QCOMPARE(deLaCaja, programa);

    const Usuario yo = usuarioPropioDePrueba();
    const Usuario ana = usuarioMatchDePrueba();
    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QCOMPARE(claveDe(chat), programa);
    QCOMPARE(chat.windowHandle()->icon().cacheKey(), programa);
    chat.close();
    principal.close();
}

// The colour emoji font the Windows zip brings, loaded as the program does there: it stands
// in after the interface's font, and an emoji in it comes out in colour and at most twice
// the height of text of its size, never at the font's one bitmap size (128 px).
void TestEscritorio::emojiALaAlturaDelTexto()
{
    QVERIFY(!cargarFuenteDeEmoji(QStringLiteral(KERIMBA_RECURSOS "/icono/kerimba.svg")));
    QVERIFY(cargarFuenteDeEmoji(QStringLiteral(KERIMBA_FUENTE_EMOJI)));
    QCOMPARE(QGuiApplication::font().families().size(), 2);
    QCOMPARE(QGuiApplication::font().families().last(), familiaDeEmoji());
    QFont fuente(familiaDeEmoji());
    fuente.setPixelSize(16);

    QImage lienzo(200, 200, QImage::Format_ARGB32);
    lienzo.fill(Qt::white);
    {
        QPainter pintor(&lienzo);
        pintor.setFont(fuente);
        pintor.drawText(QPoint(20, 100), QString::fromUtf8("\xF0\x9F\x98\x80")); // 😀
    }
    int arriba = lienzo.height();
    int abajo = -1;
    bool deColor = false;
    for (int y = 0; y < lienzo.height(); ++y) {
        for (int x = 0; x < lienzo.width(); ++x) {
            const QColor color = lienzo.pixelColor(x, y);
            if (color == Qt::white)
                continue;
            arriba = std::min(arriba, y);
            abajo = std::max(abajo, y);
            deColor = deColor || color.hsvSaturation() > 128;
        }
    }
    QVERIFY(deColor);
    QVERIFY2(abajo - arriba + 1 <= 2 * QFontMetrics(fuente).height(),
        qPrintable(QStringLiteral("the emoji is %1 px tall").arg(abajo - arriba + 1)));
}

QTEST_MAIN(TestEscritorio)
#include "tst_escritorio.moc"
