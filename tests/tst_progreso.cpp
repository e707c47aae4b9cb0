// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "plazos.h"

#include "almacenfotos.h"
#include "apoyo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {
// Every progress dialog that showed while it watched: how it looked the first time, every
// value it showed, and whether it was painted (not only made) while on screen.
class VigiaProgreso : public QObject
{
public:
    VigiaProgreso()
    {
        m_reloj.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *ventana : QApplication::topLevelWidgets()) {
                auto *dialogo = qobject_cast<QProgressDialog *>(ventana);
                if (!dialogo || !dialogo->isVisible())
                    continue;
                if (valores.isEmpty() || valores.last() != dialogo->value())
                    valores << dialogo->value();
                if (vistos.contains(dialogo->windowTitle()))
                    continue;
                vistos << dialogo->windowTitle();
                etiqueta = dialogo->labelText();
                maximo = dialogo->maximum();
                texto = dialogo->findChild<QProgressBar *>()->text();
                for (QPushButton *boton : dialogo->findChildren<QPushButton *>())
                    botones << boton->text();
                modal = dialogo->isModal();
                centro = dialogo->frameGeometry().center();
                vistoAlos = m_reloj.elapsed();
                dialogo->installEventFilter(this);
            }
        });
        m_timer.start(10);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *dialogo = qobject_cast<QProgressDialog *>(objeto);
        if (dialogo && evento->type() == QEvent::Paint && dialogo->isVisible())
            ++pintados;
        // What it shows once painted: its text and bar, not a blank box.
        if (dialogo && evento->type() == QEvent::Paint && imagen.isNull())
            QTimer::singleShot(0, dialogo, [this, dialogo] { imagen = dialogo->grab().toImage(); });
        return false;
    }

    QStringList vistos;
    QString etiqueta;
    QString texto;
    QStringList botones;
    QList<int> valores;
    int maximo = -1;
    bool modal = false;
    QPoint centro;
    qint64 vistoAlos = -1;
    int pintados = 0;
    QImage imagen;

private:
    QTimer m_timer;
    QElapsedTimer m_reloj;
};

// How many colours an image holds, up to `hasta`.
int colores(const QImage &imagen, int hasta)
{
    QSet<QRgb> vistos;
    for (int y = 0; y < imagen.height() && vistos.size() < hasta; y += 2) {
        for (int x = 0; x < imagen.width() && vistos.size() < hasta; x += 2)
            vistos.insert(imagen.pixel(x, y));
    }
    return int(vistos.size());
}

// Five profiles, each with a photo file of its own.
QString perfilesConFotos(const QTemporaryDir &dir, QStringList *rutas)
{
    QByteArray filas = "cabecera\n";
    const QStringList nombres { "Yo Mismo", "Ana Ruiz", "Eva Sol", "Luz Mar", "Sol Paz" };
    for (int i = 0; i < nombres.size(); ++i) {
        QImage foto(40, 30, QImage::Format_RGB32);
        foto.fill(QColor::fromHsv(i * 60, 255, 200));
        const QString ruta = dir.filePath(QStringLiteral("foto%1.jpg").arg(i));
        escribirArchivo(ruta, jpeg(foto));
        *rutas << ruta;
        filas += nombres.at(i).toUtf8() + ",Carrera,20,0,x," + QFile::encodeName(ruta) + "\n";
    }
    const QString perfiles = dir.filePath("usuarios.csv");
    escribirArchivo(perfiles, filas);
    return perfiles;
}

// A decoder that takes its time: `esperas` says how long for each path (none: at once).
class DecodificadorLento
{
public:
    explicit DecodificadorLento(const QHash<QString, int> &esperas)
    {
        AlmacenFotos::fijarDecodificador([esperas](const QString &ruta, const QSize &limite) {
            QThread::msleep(esperas.value(ruta));
            return cargarFoto(ruta, limite);
        });
    }
    ~DecodificadorLento() { AlmacenFotos::fijarDecodificador({}); }
};

QPushButton *botonCancelar(QWidget *dialogo)
{
    for (QPushButton *boton : dialogo->findChildren<QPushButton *>()) {
        if (boton->text() == u"Cancelar")
            return boton;
    }
    return nullptr;
}
}

class TestProgreso : public PruebaAislada
{
    Q_OBJECT

private slots:

    void cargaLentaMuestraElProgreso();
    void cancelarSigueSinLasFotos();
    void fotoQueNoLlegaNoDetieneElArranque();
    void laEsperaSeCuentaDesdeElArranque();
    void laMuestraNoLoMuestra();
    void archivoQueFaltaAvisaSinEspera();

private:
};

// The first card's photo takes seconds, as one on a slow network share would; the next
// cards' photos come in one after another meanwhile.
void TestProgreso::cargaLentaMuestraElProgreso()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    QStringList rutas;
    const QString perfiles = perfilesConFotos(dir, &rutas);
    const DecodificadorLento lento({ { rutas.at(0), 2500 }, { rutas.at(1), 700 },
        { rutas.at(2), 700 }, { rutas.at(3), 700 }, { rutas.at(4), 700 } });

    VigiaProgreso vigia;
    QElapsedTimer reloj;
    reloj.start();
    MainWindow ventana(perfiles);
    const qint64 duracion = reloj.elapsed();
    QVERIFY2(duracion >= 2400, "the window waits for its first photo");

    QCOMPARE(vigia.vistos, QStringList { "Kerimba" });
    QCOMPARE(vigia.etiqueta, QStringLiteral("Cargando perfiles…"));
    QCOMPARE(vigia.maximo, 5); // the first card's photo and the next four
    QVERIFY2(vigia.texto.endsWith(QStringLiteral(" de 5")), qPrintable(vigia.texto));
    QCOMPARE(vigia.botones, QStringList { "Cancelar" });
    QVERIFY(vigia.modal);
    QVERIFY2(vigia.vistoAlos >= 400 && vigia.vistoAlos < 2400,
        qPrintable(QString::number(vigia.vistoAlos)));
    // Painted while it shows, its text and bar on it, and its count moving up.
    QVERIFY(vigia.pintados > 0);
    QVERIFY(!vigia.imagen.isNull());
    QVERIFY2(colores(vigia.imagen, 10) >= 10, "the dialog is a blank box");
    QVERIFY2(vigia.valores.size() >= 2, qPrintable(QString::number(vigia.valores.size())));
    QVERIFY(std::is_sorted(vigia.valores.cbegin(), vigia.valores.cend()));
    QVERIFY(vigia.valores.last() <= 5);
    // The window is not on screen yet: the middle of the screen.
    const QPoint medio = ventana.screen()->availableGeometry().center();
    QVERIFY2((vigia.centro - medio).manhattanLength() < 40,
        qPrintable(QStringLiteral("%1,%2").arg(vigia.centro.x()).arg(vigia.centro.y())));

    // Gone once the first profile is on the card, with its photo.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
    QCOMPARE(ventana.listaUsuarios().size(), 5);
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Yo Mismo"));
    QVERIFY(!etiqueta(ventana, "labelImagen")->pixmap().isNull());
}

// "Cancelar" opens the window at once without the photo still missing, whose box stays
// empty, not "No hay imagen disponible", until it is in.
void TestProgreso::cancelarSigueSinLasFotos()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    QStringList rutas;
    const QString perfiles = perfilesConFotos(dir, &rutas);
    const DecodificadorLento lento({ { rutas.at(0), 3000 } });

    RespondedorModales modales;
    QString dialogo;
    modales.alAbrirDialogo = [&](QWidget *modal) {
        dialogo = modal->metaObject()->className();
        if (QPushButton *cancelar = botonCancelar(modal))
            QTest::mouseClick(cancelar, Qt::LeftButton);
    };
    QElapsedTimer reloj;
    reloj.start();
    MainWindow ventana(perfiles);
    const qint64 duracion = reloj.elapsed();
    QCOMPARE(dialogo, QStringLiteral("QProgressDialog"));
    QVERIFY2(duracion < 2500, qPrintable(QString::number(duracion)));

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QString());
    QVERIFY(imagen->pixmap().isNull());
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTRY_VERIFY_WITH_TIMEOUT(
        !imagen->pixmap().isNull() || imagen->text() == u"No hay imagen disponible", 10000);
    QVERIFY(!imagen->pixmap().isNull());
    QVERIFY(modales.cajas.isEmpty());
}

// A photo that never seems to come does not hold the start-up: after a few seconds the
// placeholder stands in, and the photo still comes to the card when it is in.
void TestProgreso::fotoQueNoLlegaNoDetieneElArranque()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    QStringList rutas;
    const QString perfiles = perfilesConFotos(dir, &rutas);
    const DecodificadorLento lento({ { rutas.at(0), 6000 } });

    RespondedorModales modales;
    QElapsedTimer reloj;
    reloj.start();
    MainWindow ventana(perfiles);
    const qint64 duracion = reloj.elapsed();
    QVERIFY2(duracion < 5500, qPrintable(QString::number(duracion)));

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Yo Mismo"));
    QVERIFY(boton(ventana, "botonLike")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!imagen->pixmap().isNull(), 10000);
}

// The first photo stuck: the wait is counted from the start, so the window shows the
// placeholder as soon as it is shown, not an empty box for a second wait.
void TestProgreso::laEsperaSeCuentaDesdeElArranque()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    QStringList rutas;
    const QString perfiles = perfilesConFotos(dir, &rutas);
    PlazosDeArranque plazos;
    plazos.esperaFotoMs = 150;
    plazos.esperaSinDialogoMs = 100;
    PlazosDeArranque::fijar(plazos);
    const DecodificadorLento lento({ { rutas.at(0), 600 } });

    RespondedorModales modales;
    MainWindow ventana(perfiles);
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    ventana.resize(ventana.size() + QSize(10, 10));
    QCoreApplication::processEvents();
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    // The photo still comes, and takes the placeholder's place.
    QTRY_VERIFY_WITH_TIMEOUT(!imagen->pixmap().isNull(), 10000);
    PlazosDeArranque::fijar(PlazosDeArranque());
}

void TestProgreso::laMuestraNoLoMuestra()
{
    VigiaProgreso vigia;
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::qWait(700);
    QVERIFY(vigia.vistos.isEmpty());
    // Neither the dialog nor a thread pool was even made, not even once round the cards:
    // the sample's photos are compiled in and decoded on the spot.
    for (int i = 0; i < ventana.listaUsuarios().size(); ++i)
        clic(ventana, "botonDislike");
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QVERIFY(ventana.findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(!ventana.listaUsuarios().first().almacenFotos()->usaHilos());
}

void TestProgreso::archivoQueFaltaAvisaSinEspera()
{
    VigiaProgreso vigia;
    RespondedorModales modales;
    QElapsedTimer reloj;
    reloj.start();
    MainWindow ventana(QStringLiteral("/no/existe/usuarios.csv"));
    QVERIFY(reloj.elapsed() < 5000);
    QCOMPARE(modales.titulos(), QStringList { "Error" });
    QVERIFY(vigia.vistos.isEmpty());
}

QTEST_MAIN(TestProgreso)
#include "tst_progreso.moc"
