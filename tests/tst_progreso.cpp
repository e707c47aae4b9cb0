// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "apoyo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Every progress dialog that showed while it watched, as it looked the first time.
class VigiaProgreso : public QObject
{
public:
    VigiaProgreso()
    {
        m_reloj.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *ventana : QApplication::topLevelWidgets()) {
                auto *dialogo = qobject_cast<QProgressDialog *>(ventana);
                if (!dialogo || !dialogo->isVisible() || vistos.contains(dialogo->windowTitle()))
                    continue;
                vistos << dialogo->windowTitle();
                etiqueta = dialogo->labelText();
                maximo = dialogo->maximum();
                texto = dialogo->findChild<QProgressBar *>()->text();
                conBotones = !dialogo->findChildren<QPushButton *>().isEmpty();
                modal = dialogo->isModal();
                vistoAlos = m_reloj.elapsed();
            }
        });
        m_timer.start(10);
    }

    QStringList vistos;
    QString etiqueta;
    QString texto;
    int maximo = -1;
    bool conBotones = true;
    bool modal = false;
    qint64 vistoAlos = -1;

private:
    QTimer m_timer;
    QElapsedTimer m_reloj;
};
}

class TestProgreso : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cargaLentaMuestraElProgreso();
    void laMuestraNoLoMuestra();
    void archivoQueFaltaAvisaSinEspera();

private:
    std::unique_ptr<CasaTemporal> m_casa;
};

void TestProgreso::init()
{
    m_casa = std::make_unique<CasaTemporal>();
    QVERIFY(m_casa->isValid());
}

void TestProgreso::cleanup()
{
    m_casa.reset();
}

// A photo behind a named pipe holds the load up until someone writes to it, three
// seconds on, as a photo on a slow network share would.
void TestProgreso::cargaLentaMuestraElProgreso()
{
#ifndef Q_OS_UNIX
    QSKIP("a slow photo is made with a named pipe in the file system, which only Unix has");
#else
    QTemporaryDir dir;
    const QString tubo = dir.filePath("lenta.jpg");
    QVERIFY(::mkfifo(QFile::encodeName(tubo).constData(), 0600) == 0);
    const QString ruta = dir.filePath("usuarios.csv");
    escribirArchivo(ruta,
        "cabecera\n"
        "Yo Mismo,A,20,0,x,:/imagenes/usuario1.jpg\n"
        "Ana Ruiz,B,21,1,y,"
            + QFile::encodeName(tubo)
            + "\n"
              "Eva Sol,C,22,0,z,:/imagenes/usuario2.jpg\n"
              "Luz Mar,D,23,0,w,:/imagenes/usuario1.jpg\n");

    const QByteArray foto = leerArchivo(QStringLiteral(":/imagenes/usuario3.jpg"));
    std::atomic<bool> escrito = false;
    std::thread escritor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // Opening without blocking fails until the reader is there.
        for (int intento = 0; intento < 1000; ++intento) {
            const int fd = ::open(QFile::encodeName(tubo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, 0);
                escrito = ::write(fd, foto.constData(), size_t(foto.size())) == foto.size();
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    VigiaProgreso vigia;
    CapturaLog log;
    QElapsedTimer reloj;
    reloj.start();
    MainWindow ventana(ruta);
    const qint64 duracion = reloj.elapsed();
    escritor.join();
    QVERIFY(escrito);
    QVERIFY2(duracion >= 2900, "the load waits for the slow photo");

    QCOMPARE(vigia.vistos, QStringList { "Kerimba" });
    QCOMPARE(vigia.etiqueta, QStringLiteral("Cargando perfiles…"));
    QCOMPARE(vigia.maximo, 3); // distinct photos
    QVERIFY2(vigia.texto.endsWith(QStringLiteral(" de 3")), qPrintable(vigia.texto));
    QVERIFY(!vigia.conBotones);
    QVERIFY(vigia.modal);
    QVERIFY2(vigia.vistoAlos >= 400 && vigia.vistoAlos < 2900,
        qPrintable(QString::number(vigia.vistoAlos)));

    // Gone once the first profile is on the card; every record has what it should.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
    QCOMPARE(ventana.listaUsuarios().size(), 4);
    QCOMPARE(
        ventana.findChild<QLabel *>("labelNombre")->text(), QStringLiteral("Nombre: Yo Mismo"));
    QVERIFY(!ventana.listaUsuarios().at(0).foto().isNull());
    QVERIFY(!ventana.listaUsuarios().at(2).foto().isNull());
#endif
}

void TestProgreso::laMuestraNoLoMuestra()
{
    VigiaProgreso vigia;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::qWait(700);
    QVERIFY(vigia.vistos.isEmpty());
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
