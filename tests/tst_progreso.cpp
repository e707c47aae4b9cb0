// SPDX-License-Identifier: GPL-3.0-or-later
// The start's wait for its first photos: the progress dialog, "Cancelar", the placeholder
// after the deadline and the photo that comes later, checked as an order of events.
#include "mainwindow.h"
#include "plazos.h"

#include "almacenfotos.h"
#include "apoyo.h"

#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <QtTest>

#include <memory>

namespace {
// Far beyond anything a passing case waits for; a case that reaches it fails.
constexpr int plazoDeFallo = 5000;

void fijarPlazos(int esperaFotoMs, int esperaSinDialogoMs)
{
    PlazosDeArranque plazos;
    plazos.esperaFotoMs = esperaFotoMs;
    plazos.esperaSinDialogoMs = esperaSinDialogoMs;
    PlazosDeArranque::fijar(plazos);
}

// Photos whose decode is held until the test lets each one through, as a slow network
// share would hold them: what happens first is the test's choice, not the clock's.
class PuertaDeFotos
{
public:
    PuertaDeFotos()
        : m_estado(std::make_shared<Estado>())
    {
        AlmacenFotos::fijarDecodificador(
            [estado = m_estado](const QString &ruta, const QSize &limite) {
                {
                    QMutexLocker bloqueo(&estado->mutex);
                    while (estado->cerradas.contains(ruta))
                        estado->abierta.wait(&estado->mutex);
                }
                return cargarFoto(ruta, limite);
            });
    }
    ~PuertaDeFotos()
    {
        {
            QMutexLocker bloqueo(&m_estado->mutex);
            m_estado->cerradas.clear();
            m_estado->abierta.wakeAll();
        }
        AlmacenFotos::fijarDecodificador({});
    }
    PuertaDeFotos(const PuertaDeFotos &) = delete;
    PuertaDeFotos &operator=(const PuertaDeFotos &) = delete;

    void retener(const QString &ruta)
    {
        QMutexLocker bloqueo(&m_estado->mutex);
        m_estado->cerradas.insert(ruta);
    }
    void abrir(const QString &ruta)
    {
        QMutexLocker bloqueo(&m_estado->mutex);
        m_estado->cerradas.remove(ruta);
        m_estado->abierta.wakeAll();
    }

private:
    // Shared with the decodes, which may outlive the store that started them.
    struct Estado
    {
        QMutex mutex;
        QWaitCondition abierta;
        QSet<QString> cerradas;
    };
    std::shared_ptr<Estado> m_estado;
};

// What a start is given: five profiles, each with a photo file of its own, a fresh
// thumbnail cache, and the door their decodes go through, which holds none until told.
struct Arranque
{
    Arranque()
    {
        QByteArray filas = "cabecera\n";
        const QStringList nombres { "Yo Mismo", "Ana Ruiz", "Eva Sol", "Luz Mar", "Sol Paz" };
        for (int i = 0; i < nombres.size(); ++i) {
            QImage foto(40, 30, QImage::Format_RGB32);
            foto.fill(QColor::fromHsv(i * 60, 255, 200));
            const QString ruta = dir.filePath(QStringLiteral("foto%1.jpg").arg(i));
            escribirArchivo(ruta, jpeg(foto));
            rutas << ruta;
            filas += nombres.at(i).toUtf8() + ",Carrera,20,0,x," + QFile::encodeName(ruta) + "\n";
        }
        perfiles = dir.filePath("usuarios.csv");
        escribirArchivo(perfiles, filas);
    }

    // The photo of profile `i` is held until soltar(i).
    void retener(int i) { puerta.retener(rutas.at(i)); }
    void soltar(int i) { puerta.abrir(rutas.at(i)); }

    CacheTemporal cache;
    QTemporaryDir dir;
    QStringList rutas;
    QString perfiles;
    PuertaDeFotos puerta;
};

// Should the start still wait after plazoDeFallo, lets photo `i` through: the window
// then opens with it, so that a start that does not end its wait fails the case instead of
// hanging it, or passing when only the photo's deadline ended it.
class Guardia
{
public:
    Guardia(Arranque &arranque, int i)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &arranque, i] {
            m_salto = true;
            arranque.soltar(i);
        });
        m_timer.start(plazoDeFallo);
    }
    bool salto() const { return m_salto; }

private:
    QTimer m_timer;
    bool m_salto = false;
};

// Every progress dialog shown while it lives: how it looked when it showed, and what
// happened to it, in order, in `sucesos`: "dialogo", "valor N" (its first value, then each
// change), "pintado" (the first time it was painted on screen), "cancelado", "cerrado".
// The test adds its own steps to the same list.
class VigiaProgreso : public QObject
{
public:
    VigiaProgreso() { qApp->installEventFilter(this); }
    ~VigiaProgreso() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *dialogo = qobject_cast<QProgressDialog *>(objeto);
        if (!dialogo)
            return false;
        if (evento->type() == QEvent::Show && !m_vistos.contains(dialogo))
            mirar(dialogo);
        // What it shows once painted: its text and bar, not a blank box.
        if (evento->type() == QEvent::Paint && dialogo->isVisible() && !m_pintado) {
            m_pintado = true;
            QTimer::singleShot(0, dialogo, [this, dialogo] {
                imagen = dialogo->grab().toImage();
                sucesos << QStringLiteral("pintado");
                if (alPintarse)
                    alPintarse();
            });
        }
        return false;
    }

    QStringList sucesos;
    QStringList titulos;
    QString etiqueta;
    QString texto;
    QStringList botones;
    int maximo = -1;
    bool modal = false;
    QPoint centro;
    QImage imagen;
    // Runs once the first dialog was painted and its picture taken.
    std::function<void()> alPintarse;
    // Runs at each new value of the dialog.
    std::function<void(int)> alCambiar;

private:
    void mirar(QProgressDialog *dialogo)
    {
        m_vistos << dialogo;
        titulos << dialogo->windowTitle();
        etiqueta = dialogo->labelText();
        maximo = dialogo->maximum();
        auto *barra = dialogo->findChild<QProgressBar *>();
        texto = barra->text();
        botones.clear();
        for (QPushButton *boton : dialogo->findChildren<QPushButton *>())
            botones << boton->text();
        modal = dialogo->isModal();
        centro = dialogo->frameGeometry().center();
        sucesos << QStringLiteral("dialogo") << QStringLiteral("valor %1").arg(dialogo->value());
        connect(barra, &QProgressBar::valueChanged, this, [this](int valor) {
            sucesos << QStringLiteral("valor %1").arg(valor);
            if (alCambiar)
                alCambiar(valor);
        });
        connect(dialogo, &QProgressDialog::canceled, this,
            [this] { sucesos << QStringLiteral("cancelado"); });
        connect(
            dialogo, &QObject::destroyed, this, [this] { sucesos << QStringLiteral("cerrado"); });
    }

    QList<QObject *> m_vistos;
    bool m_pintado = false;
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

QPushButton *botonCancelar(QWidget *dialogo)
{
    for (QPushButton *boton : dialogo->findChildren<QPushButton *>()) {
        if (boton->text() == u"Cancelar")
            return boton;
    }
    return nullptr;
}

bool antes(const QStringList &sucesos, const QString &primero, const QString &despues)
{
    const qsizetype donde = sucesos.indexOf(primero);
    return donde >= 0 && donde < sucesos.indexOf(despues);
}
}

class TestProgreso : public PruebaAislada
{
    Q_OBJECT

private slots:
    void cleanup();

    void cargaLentaMuestraElProgreso();
    void fotoProntaSinDialogo();
    void cancelarSigueSinLasFotos();
    void fotoQueNoLlegaNoDetieneElArranque();
    void laEsperaSeCuentaDesdeElArranque();
    void tarjetaQueEsperaSuFoto();
    void laMuestraNoLoMuestra();
    void archivoQueFaltaAvisaSinEspera();
};

void TestProgreso::cleanup()
{
    PlazosDeArranque::fijar(PlazosDeArranque());
    PruebaAislada::cleanup();
}

// The first card's photo is held, as one on a slow network share would be; the next
// cards' photos come in one after another meanwhile, and the window waits for the first.
void TestProgreso::cargaLentaMuestraElProgreso()
{
    // The program's own deadlines let the dialog show before the start gives up waiting.
    QVERIFY(PlazosDeArranque().esperaSinDialogoMs < PlazosDeArranque().esperaFotoMs);
    fijarPlazos(plazoDeFallo, 0);
    Arranque arranque;
    for (int i = 0; i < arranque.rutas.size(); ++i)
        arranque.retener(i);

    VigiaProgreso vigia;
    vigia.alPintarse = [&] {
        for (int i = 1; i < arranque.rutas.size(); ++i)
            arranque.soltar(i);
    };
    vigia.alCambiar = [&](int valor) {
        if (valor == 4)
            arranque.soltar(0);
    };
    MainWindow ventana(arranque.perfiles);
    vigia.sucesos << QStringLiteral("ventana");

    // Shown and painted while the window waits, its count moving up one photo at a time
    // (the first card's and the next four), gone once the first photo is in.
    QCOMPARE(vigia.sucesos,
        (QStringList { "dialogo", "valor 0", "pintado", "valor 1", "valor 2", "valor 3", "valor 4",
            "valor 5", "cerrado", "ventana" }));
    QCOMPARE(vigia.titulos, QStringList { "Kerimba" });
    QCOMPARE(vigia.etiqueta, QStringLiteral("Cargando perfiles…"));
    QCOMPARE(vigia.maximo, 5);
    QCOMPARE(vigia.texto, QStringLiteral("0 de 5"));
    QCOMPARE(vigia.botones, QStringList { "Cancelar" });
    QVERIFY(vigia.modal);
    QVERIFY(!vigia.imagen.isNull());
    QVERIFY2(colores(vigia.imagen, 10) >= 10, "the dialog is a blank box");
    // The window is not on screen yet: the middle of the screen.
    const QPoint medio = ventana.screen()->availableGeometry().center();
    QVERIFY2((vigia.centro - medio).manhattanLength() < 40,
        qPrintable(QStringLiteral("%1,%2").arg(vigia.centro.x()).arg(vigia.centro.y())));

    // The window opens with the first profile on the card, with its photo.
    QVERIFY(ventana.findChildren<QProgressDialog *>().isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
    QCOMPARE(ventana.listaUsuarios().size(), 5);
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Yo Mismo"));
    QVERIFY(!etiqueta(ventana, "labelImagen")->pixmap().isNull());
}

// A first photo that comes before the dialog's time shows no dialog at all: the window
// still waits for it and opens with it.
void TestProgreso::fotoProntaSinDialogo()
{
    fijarPlazos(2 * plazoDeFallo, plazoDeFallo);
    Arranque arranque;

    VigiaProgreso vigia;
    RespondedorModales modales;
    MainWindow ventana(arranque.perfiles);
    QCOMPARE(vigia.sucesos, QStringList());
    QVERIFY(!etiqueta(ventana, "labelImagen")->pixmap().isNull());
    QVERIFY(modales.cajas.isEmpty());
}

// "Cancelar" opens the window at once without the photo still missing, whose box stays
// empty, not "No hay imagen disponible", until it is in.
void TestProgreso::cancelarSigueSinLasFotos()
{
    fijarPlazos(10 * plazoDeFallo, 0);
    Arranque arranque;
    arranque.retener(0);

    VigiaProgreso vigia;
    RespondedorModales modales;
    QString dialogo;
    modales.alAbrirDialogo = [&](QWidget *modal) {
        dialogo = modal->metaObject()->className();
        if (QPushButton *cancelar = botonCancelar(modal))
            QTest::mouseClick(cancelar, Qt::LeftButton);
    };
    const Guardia guardia(arranque, 0);
    MainWindow ventana(arranque.perfiles);
    vigia.sucesos << QStringLiteral("ventana");
    QCOMPARE(dialogo, QStringLiteral("QProgressDialog"));
    QVERIFY2(!guardia.salto(), "Cancelar did not end the wait");
    QVERIFY(antes(vigia.sucesos, "dialogo", "cancelado"));
    QVERIFY(antes(vigia.sucesos, "cancelado", "cerrado"));
    QVERIFY(antes(vigia.sucesos, "cerrado", "ventana"));

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QString());
    QVERIFY(imagen->pixmap().isNull());
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    arranque.soltar(0);
    QTRY_VERIFY(!imagen->pixmap().isNull());
    QVERIFY(modales.cajas.isEmpty());
}

// A photo that never seems to come does not hold the start: at its deadline the
// placeholder stands in, and the photo still comes to the card when it is in.
void TestProgreso::fotoQueNoLlegaNoDetieneElArranque()
{
    fijarPlazos(50, 0);
    Arranque arranque;
    arranque.retener(0);

    VigiaProgreso vigia;
    RespondedorModales modales;
    const Guardia guardia(arranque, 0);
    MainWindow ventana(arranque.perfiles);
    vigia.sucesos << QStringLiteral("ventana");
    QVERIFY2(!guardia.salto(), "the start waited past its deadline");
    // The dialog showed meanwhile and went with the wait.
    QVERIFY(antes(vigia.sucesos, "dialogo", "cerrado"));
    QVERIFY(antes(vigia.sucesos, "cerrado", "ventana"));

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QVERIFY(imagen->pixmap().isNull());
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Yo Mismo"));
    QVERIFY(boton(ventana, "botonLike")->isEnabled());
    arranque.soltar(0);
    QTRY_VERIFY(!imagen->pixmap().isNull());
    QVERIFY(imagen->text().isEmpty());
}

// The first photo held: the wait is counted from the start, so the window shows the
// placeholder as soon as it is shown, not an empty box for a second wait.
void TestProgreso::laEsperaSeCuentaDesdeElArranque()
{
    fijarPlazos(50, 0);
    Arranque arranque;
    arranque.retener(0);

    RespondedorModales modales;
    const Guardia guardia(arranque, 0);
    MainWindow ventana(arranque.perfiles);
    QVERIFY(!guardia.salto());
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    ventana.resize(ventana.size() + QSize(10, 10));
    QCoreApplication::processEvents();
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    // The photo still comes, and takes the placeholder's place.
    arranque.soltar(0);
    QTRY_VERIFY(!imagen->pixmap().isNull());
    QVERIFY(modales.cajas.isEmpty());
}

// A later card whose photo is held: its box stays empty while the photo may still come
// in time, the placeholder stands in at the deadline, and the photo replaces it.
void TestProgreso::tarjetaQueEsperaSuFoto()
{
    // Long enough that the box is still empty when the click returns, however busy the
    // machine.
    fijarPlazos(150, plazoDeFallo);
    Arranque arranque;
    arranque.retener(1);

    VigiaProgreso vigia;
    RespondedorModales modales;
    MainWindow ventana(arranque.perfiles);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QTRY_VERIFY(!imagen->pixmap().isNull());

    clic(ventana, "botonDislike");
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Ana Ruiz"));
    QVERIFY(imagen->pixmap().isNull());
    QCOMPARE(imagen->text(), QString());
    QTRY_COMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QVERIFY(imagen->pixmap().isNull());
    arranque.soltar(1);
    QTRY_VERIFY(!imagen->pixmap().isNull());
    QVERIFY(imagen->text().isEmpty());
    // Only the start shows the dialog.
    QCOMPARE(vigia.sucesos, QStringList());
    QVERIFY(modales.cajas.isEmpty());
}

// The sample's photos are compiled in and decoded on the spot: nothing to wait for. With
// the dialog's time at zero, any wait at all would show it at once.
void TestProgreso::laMuestraNoLoMuestra()
{
    fijarPlazos(plazoDeFallo, 0);
    VigiaProgreso vigia;
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(vigia.sucesos, QStringList());
    // Neither the dialog nor a thread pool was even made, not even once round the cards.
    for (int i = 0; i < ventana.listaUsuarios().size(); ++i)
        clic(ventana, "botonDislike");
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QCOMPARE(vigia.sucesos, QStringList());
    QVERIFY(ventana.findChildren<QProgressDialog *>().isEmpty());
    QVERIFY(!ventana.listaUsuarios().first().almacenFotos()->usaHilos());
}

// A profile file that cannot be opened is told at once: with the dialog's time at zero,
// a start that waited for anything would show it.
void TestProgreso::archivoQueFaltaAvisaSinEspera()
{
    fijarPlazos(plazoDeFallo, 0);
    VigiaProgreso vigia;
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral("/no/existe/usuarios.csv"));
    QCOMPARE(modales.titulos(), QStringList { "Error" });
    QCOMPARE(vigia.sucesos, QStringList());
}

QTEST_MAIN(TestProgreso)
#include "tst_progreso.moc"
