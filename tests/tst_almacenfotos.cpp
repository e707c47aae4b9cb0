// SPDX-License-Identifier: GPL-3.0-or-later
#include "almacenfotos.h"

#include "apoyo.h"
#include "reloj.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

namespace {
QColor colorDe(int i)
{
    return QColor::fromHsv((i * 37) % 360, 255, 220);
}

bool esDeColor(const QPixmap &foto, const QColor &color)
{
    if (foto.isNull())
        return false;
    const QColor visto = foto.toImage().pixelColor(foto.width() / 2, foto.height() / 2);
    return qAbs(visto.red() - color.red()) < 30 && qAbs(visto.green() - color.green()) < 30
        && qAbs(visto.blue() - color.blue()) < 30;
}

// Photo files of one colour each, named by their number.
QStringList fotosDeColores(const QTemporaryDir &dir, int cuantas, const QSize &tamano)
{
    QStringList rutas;
    for (int i = 0; i < cuantas; ++i) {
        QImage imagen(tamano, QImage::Format_RGB32);
        imagen.fill(colorDe(i));
        rutas << dir.filePath(QStringLiteral("foto%1.png").arg(i));
        imagen.save(rutas.last());
    }
    return rutas;
}

// Counts the decodes of each path, each taking `espera` ms.
class DecodificadorContado
{
public:
    explicit DecodificadorContado(int espera = 0)
    {
        AlmacenFotos::fijarDecodificador([this, espera](const QString &ruta, const QSize &limite) {
            {
                QMutexLocker bloqueo(&m_mutex);
                m_veces[ruta] += 1;
            }
            QThread::msleep(espera);
            return cargarFoto(ruta, limite);
        });
    }
    ~DecodificadorContado() { AlmacenFotos::fijarDecodificador({}); }
    int veces(const QString &ruta) const
    {
        QMutexLocker bloqueo(&m_mutex);
        return m_veces.value(ruta);
    }
    int total() const
    {
        QMutexLocker bloqueo(&m_mutex);
        int suma = 0;
        for (int n : m_veces)
            suma += n;
        return suma;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_veces;
};

const QSize limite(500, 500);
}

class TestAlmacenFotos : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cacheDentroDeSuLimite();
    void unaDecodificacionPorFoto();
    void fallidaSeDiceUnaVez();
    void fotoAhoraEsperaALaQueSeDecodifica();
    void anticiparSueltaLoQueSobra();
    void recursosSinHilos();
    void laMostradaPasaDelante();
    void dejadaSeDetiene();
    void archivoDejadoNoSeLee();
    void alEmpezarBorraLasSinUso();

private:
    std::unique_ptr<CacheTemporal> m_cache;
};

void TestAlmacenFotos::init()
{
    // The last test's goes first: made before it went, the new one's HOME would be undone.
    m_cache.reset();
    m_cache = std::make_unique<CacheTemporal>();
}

// Through two cycles of many photos, as a card and its look-ahead ask for them, the cache
// never holds more than its bound, and every photo asked for is that photo.
void TestAlmacenFotos::cacheDentroDeSuLimite()
{
    QTemporaryDir dir;
    const int cuantas = 30;
    const QStringList rutas = fotosDeColores(dir, cuantas, QSize(200, 200));
    AlmacenFotos fotos(limite);
    const qint64 unaFoto = 200 * 200 * 4;
    fotos.fijarLimiteBytes(3 * unaFoto + unaFoto / 2);

    for (int paso = 0; paso < 2 * cuantas; ++paso) {
        const int i = paso % cuantas;
        QPixmap foto;
        AlmacenFotos::Estado estado = fotos.pedir(rutas.at(i), &foto);
        fotos.anticipar({ rutas.at((i + 1) % cuantas), rutas.at((i + 2) % cuantas) });
        QTRY_VERIFY((estado = fotos.pedir(rutas.at(i), &foto)) != AlmacenFotos::Estado::Pendiente);
        QCOMPARE(estado, AlmacenFotos::Estado::Lista);
        QVERIFY2(esDeColor(foto, colorDe(i)), qPrintable(rutas.at(i)));
        QVERIFY2(fotos.bytesEnCache() <= fotos.limiteBytes(),
            qPrintable(QString::number(fotos.bytesEnCache())));
    }
    QTRY_VERIFY(!fotos.enCurso(rutas.at(0)) && !fotos.enCurso(rutas.at(1)));
    QVERIFY(fotos.bytesEnCache() > 0 && fotos.bytesEnCache() <= fotos.limiteBytes());
}

// The same path asked for by several cards, ahead and now, is decoded once and shared.
void TestAlmacenFotos::unaDecodificacionPorFoto()
{
    QTemporaryDir dir;
    const QStringList rutas = fotosDeColores(dir, 2, QSize(60, 40));
    const DecodificadorContado contado(100);
    AlmacenFotos fotos(limite);
    QSignalSpy terminadas(&fotos, &AlmacenFotos::fotoTerminada);

    fotos.anticipar({ rutas.at(0), rutas.at(0), rutas.at(1) });
    QPixmap foto;
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Pendiente);
    fotos.anticipar({ rutas.at(0), rutas.at(1) });
    QTRY_COMPARE(terminadas.size(), 2);
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Lista);
    const qint64 clave = foto.cacheKey();
    QCOMPARE(fotos.fotoAhora(rutas.at(0)).cacheKey(), clave);
    QVERIFY(fotos.pedir(rutas.at(0), &foto) == AlmacenFotos::Estado::Lista);
    QCOMPARE(foto.cacheKey(), clave);
    QCOMPARE(contado.veces(rutas.at(0)), 1);
    QCOMPARE(contado.veces(rutas.at(1)), 1);
}

// A photo that cannot be loaded is tried once and told once, however often it is asked
// for, ahead, on the card or at once; the debug message carries its path.
void TestAlmacenFotos::fallidaSeDiceUnaVez()
{
    QTemporaryDir dir;
    const QString mala = dir.filePath("mala.jpg");
    escribirArchivo(mala, "no soy una foto\n");
    const QString recurso = QStringLiteral(":/imagenes/usuario9.jpg");
    const DecodificadorContado contado;
    CapturaLog log;
    AlmacenFotos fotos(limite);

    QPixmap foto;
    fotos.anticipar({ mala });
    QTRY_VERIFY(fotos.pedir(mala, &foto) == AlmacenFotos::Estado::Fallida);
    for (int i = 0; i < 3; ++i) {
        fotos.anticipar({ mala, recurso });
        QCOMPARE(fotos.pedir(mala, &foto), AlmacenFotos::Estado::Fallida);
        QVERIFY(fotos.fotoAhora(mala).isNull());
        QCOMPARE(fotos.pedir(recurso, &foto), AlmacenFotos::Estado::Fallida);
        QVERIFY(fotos.fotoAhora(recurso).isNull());
    }
    QTest::qWait(50);
    QCOMPARE(contado.veces(mala), 1);
    QCOMPARE(contado.veces(recurso), 1);
    QCOMPARE(log.mensajes().filter(QStringLiteral("No se pudo cargar")),
        (QStringList { "No se pudo cargar la imagen: \"" + mala + '"',
            "No se pudo cargar la imagen: \"" + recurso + '"' }));
}

// Asked for at once while the pool decodes it, a photo is awaited, not decoded again.
void TestAlmacenFotos::fotoAhoraEsperaALaQueSeDecodifica()
{
    QTemporaryDir dir;
    const QStringList rutas = fotosDeColores(dir, 1, QSize(60, 40));
    const DecodificadorContado contado(300);
    AlmacenFotos fotos(limite);
    QPixmap foto;
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Pendiente);
    QTRY_COMPARE(contado.veces(rutas.at(0)), 1);
    QVERIFY(esDeColor(fotos.fotoAhora(rutas.at(0)), colorDe(0)));
    QCOMPARE(contado.veces(rutas.at(0)), 1);
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Lista);
}

// Stepping on faster than the pool: what was queued for cards left behind is dropped, not
// decoded; what is wanted now still comes.
void TestAlmacenFotos::anticiparSueltaLoQueSobra()
{
    QTemporaryDir dir;
    const QStringList rutas = fotosDeColores(dir, 22, QSize(60, 40));
    const DecodificadorContado contado(200);
    AlmacenFotos fotos(limite);
    fotos.anticipar(rutas.mid(0, 20));
    fotos.anticipar(rutas.mid(20, 2));
    for (int i = 0; i < 20; ++i)
        QTRY_VERIFY(!fotos.enCurso(rutas.at(i)));
    QTRY_VERIFY(!fotos.enCurso(rutas.at(20)) && !fotos.enCurso(rutas.at(21)));
    QCOMPARE(contado.veces(rutas.at(20)), 1);
    QCOMPARE(contado.veces(rutas.at(21)), 1);
    // Only those already running when the user moved on (a few threads' worth).
    QVERIFY2(contado.total() <= 2 + 4, qPrintable(QString::number(contado.total())));
    QPixmap foto;
    QCOMPARE(fotos.pedir(rutas.at(21), &foto), AlmacenFotos::Estado::Lista);
}

// Photos compiled into the program are decoded on the spot and never start a thread.
void TestAlmacenFotos::recursosSinHilos()
{
    AlmacenFotos fotos(limite);
    const QStringList recursos { ":/imagenes/usuario1.jpg", ":/imagenes/usuario2.jpg",
        ":/imagenes/usuario3.jpg" };
    fotos.anticipar(recursos);
    for (const QString &recurso : recursos) {
        QPixmap foto;
        QCOMPARE(fotos.pedir(recurso, &foto), AlmacenFotos::Estado::Lista);
        QVERIFY(!foto.isNull());
    }
    QPixmap ninguna;
    QCOMPARE(fotos.pedir(QString(), &ninguna), AlmacenFotos::Estado::SinFoto);
    QVERIFY(!fotos.usaHilos());
}

// A photo queued far ahead that the user reaches is decoded before the ones queued ahead
// of it; the card just left is kept when in, never decoded again.
void TestAlmacenFotos::laMostradaPasaDelante()
{
    QTemporaryDir dir;
    const QStringList rutas = fotosDeColores(dir, 12, QSize(60, 40));
    QStringList orden;
    QMutex mutex;
    AlmacenFotos::fijarDecodificador([&](const QString &ruta, const QSize &limite) {
        {
            QMutexLocker bloqueo(&mutex);
            orden << ruta;
        }
        QThread::msleep(60);
        return cargarFoto(ruta, limite);
    });
    const auto restaurar = qScopeGuard([] { AlmacenFotos::fijarDecodificador({}); });
    AlmacenFotos fotos(limite);
    // Enough ahead to keep every thread busy, the last one reached at once.
    fotos.anticipar(rutas.mid(0, 11));
    QPixmap foto;
    QCOMPARE(fotos.pedir(rutas.at(10), &foto), AlmacenFotos::Estado::Pendiente);
    fotos.anticipar(rutas.mid(0, 10), { rutas.at(11) });
    QTRY_COMPARE(fotos.pedir(rutas.at(10), &foto), AlmacenFotos::Estado::Lista);
    QMutexLocker bloqueo(&mutex);
    // Only those the threads had taken before the step are ahead of it.
    const qsizetype donde = orden.indexOf(rutas.at(10));
    QVERIFY2(donde >= 0 && donde <= 4, qPrintable(orden.join(u' ')));
    QVERIFY(!orden.contains(rutas.at(11)));
}

// The card left while its photo is decoded: the decode is told to stop, what it gives is
// thrown away (a read cut short gives another picture), and the photo asked for again is
// decoded again, its own.
void TestAlmacenFotos::dejadaSeDetiene()
{
    QTemporaryDir dir;
    const QStringList rutas = fotosDeColores(dir, 3, QSize(60, 40));
    std::atomic_bool empezada { false }, vioDejada { false }, vuelta { false };
    QAtomicInt veces;
    AlmacenFotos::fijarDecodificador(
        [&](const QString &ruta, const QSize &limite, const std::atomic_bool &dejada) {
            if (ruta != rutas.at(0) || veces.fetchAndAddRelaxed(1) > 0) {
                QThread::msleep(30);
                return cargarFoto(ruta, limite);
            }
            empezada = true;
            QDeadlineTimer plazo(10000);
            while (!dejada && !plazo.hasExpired())
                QThread::msleep(1);
            vioDejada = dejada.load();
            // What a decode cut short might give: not this card's photo.
            FotoCargada otra = cargarFoto(rutas.at(2), limite);
            vuelta = true;
            return otra;
        });
    const auto restaurar = qScopeGuard([] { AlmacenFotos::fijarDecodificador({}); });
    AlmacenFotos fotos(limite);
    QSignalSpy terminadas(&fotos, &AlmacenFotos::fotoTerminada);
    QPixmap foto;
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Pendiente);
    fotos.anticipar({ rutas.at(1) });
    QTRY_VERIFY(empezada);
    // Still wanted: kept on.
    fotos.anticipar({ rutas.at(1) });
    QVERIFY(fotos.enCurso(rutas.at(0)));
    QCOMPARE(fotos.pedir(rutas.at(1), &foto), AlmacenFotos::Estado::Lista);
    fotos.anticipar({ rutas.at(2) });
    QVERIFY(!fotos.enCurso(rutas.at(0)));
    QTRY_VERIFY(vuelta);
    QVERIFY(vioDejada);
    QTRY_VERIFY(!fotos.enCurso(rutas.at(2)));
    QCoreApplication::processEvents();
    for (const QList<QVariant> &terminada : std::as_const(terminadas))
        QVERIFY(terminada.at(0).toString() != rutas.at(0));
    QCOMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Pendiente);
    QTRY_COMPARE(fotos.pedir(rutas.at(0), &foto), AlmacenFotos::Estado::Lista);
    QVERIFY(esDeColor(foto, colorDe(0)));
    QCOMPARE(veces.loadRelaxed(), 2);
}

// Told to stop, the decoder reads no more of a camera photo: no photo and no thumbnail
// come, and the same photo wanted again decodes whole.
void TestAlmacenFotos::archivoDejadoNoSeLee()
{
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    QImage camara(1600, 1200, QImage::Format_RGB32);
    camara.fill(Qt::red);
    escribirArchivo(foto, jpeg(camara));
    const std::atomic_bool dejada { true };
    const FotoCargada cortada = cargarFoto(foto, limite, &dejada);
    QVERIFY(cortada.foto.isNull());
    QVERIFY(cortada.miniaturaNueva.isNull());
    QVERIFY(!guardarMiniatura(cortada));
    const std::atomic_bool querida { false };
    const FotoCargada entera = cargarFoto(foto, limite, &querida);
    QVERIFY(!entera.foto.isNull());
    QVERIFY(!entera.miniaturaNueva.isNull());
}

// A store, as the program makes one at its start, has the program's thumbnails that went
// unused for thirty days removed in the background.
void TestAlmacenFotos::alEmpezarBorraLasSinUso()
{
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    QImage camara(1200, 900, QImage::Format_RGB32);
    camara.fill(Qt::red);
    escribirArchivo(foto, jpeg(camara));
    QVERIFY(guardarMiniatura(cargarFoto(foto, limite)));
    const QString miniatura
        = m_cache->miniaturas() + u'/' + nombreMiniatura(describirArchivoFoto(foto)->uri);
    QVERIFY(QFileInfo::exists(miniatura));
    const auto soltar = qScopeGuard([] { Reloj::soltar(); });
    Reloj::fijar(QDateTime::currentDateTime().addDays(29));
    {
        AlmacenFotos fotos(limite);
        QThreadPool::globalInstance()->waitForDone();
    }
    QVERIFY(QFileInfo::exists(miniatura));
    Reloj::fijar(QDateTime::currentDateTime().addDays(31));
    AlmacenFotos fotos(limite);
    QTRY_VERIFY(!QFileInfo::exists(miniatura));
}

QTEST_MAIN(TestAlmacenFotos)
#include "tst_almacenfotos.moc"
