// SPDX-License-Identifier: GPL-3.0-or-later
// The messages counted for closed chats: from the read mark, stopped while the chat is open,
// let go with the pair.
#include "novedades.h"

#include "apoyo.h"
#include "archivocompartido.h"
#include "carpetascompartidas.h"
#include "conversacion.h"
#include "seguidordearchivo.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString propia = QStringLiteral("bb_cc");
const QString otra = QStringLiteral("aa_dd");
const NovedadesDeChats::Par par(propia, otra);

QByteArray linea(int minuto, const QString &texto)
{
    return lineaConversacion(true, QDateTime(QDate(2024, 3, 7), QTime(10, minuto)), texto).toUtf8();
}
}

class TestNovedades : public PruebaAislada
{
    Q_OBJECT

private slots:
    void init();
    void desdeLaMarca_data();
    void desdeLaMarca();
    void abiertoYCerrado();
    void paresSoltados();

private:
    void llega(const QByteArray &lineas);
    QString delOtro() const
    {
        return m_carpeta->filePath(nombreArchivoCompartido(propia, otra, otra));
    }
    // How far the other's file is read now, as a chat closed now keeps it.
    MarcaDeLectura marcaAlFinal() const
    {
        SeguidorDeArchivo seguidor(m_carpeta->path(), propia, otra);
        seguidor.iniciar();
        return seguidor.marca();
    }

    std::unique_ptr<QTemporaryDir> m_carpeta;
    std::unique_ptr<CarpetasCompartidas> m_carpetas;
};

void TestNovedades::init()
{
    PruebaAislada::init();
    m_carpeta = std::make_unique<QTemporaryDir>();
    QVERIFY(m_carpeta->isValid());
    m_carpetas = std::make_unique<CarpetasCompartidas>(m_dir->filePath("compartidas.json"));
    m_carpetas->compartir(propia, otra, m_carpeta->path());
}

void TestNovedades::llega(const QByteArray &lineas)
{
    QFile archivo(delOtro());
    QVERIFY(archivo.open(QIODevice::Append));
    QCOMPARE(archivo.write(lineas), lineas.size());
}

// What lies past the mark counts at once: all of it when the chat was never open; the other's
// copies of ours ("OTRO" lines) never count.
void TestNovedades::desdeLaMarca_data()
{
    QTest::addColumn<bool>("leidoElPrimero");
    QTest::addColumn<int>("nuevos");
    QTest::newRow("never open") << false << 3;
    QTest::newRow("read up to the first") << true << 2;
}

void TestNovedades::desdeLaMarca()
{
    QFETCH(bool, leidoElPrimero);
    QFETCH(int, nuevos);
    llega(linea(0, "uno"));
    if (leidoElPrimero)
        m_carpetas->marcarLeido(propia, otra, marcaAlFinal());
    llega(lineaConversacion(false, QDateTime(QDate(2024, 3, 7), QTime(10, 1)), "nuestro").toUtf8());
    llega(linea(2, "dos") + linea(3, "tres"));
    NovedadesDeChats novedades(m_carpetas.get());
    QSignalSpy llegados(&novedades, &NovedadesDeChats::mensajesLlegados);
    novedades.seguir({ par });
    QCOMPARE(novedades.nuevos(par), nuevos);
    QCOMPARE(novedades.totalNuevos(), nuevos);
    QCOMPARE(llegados.size(), 1);
    const auto mensajes = llegados.first().at(1).value<QList<MensajeCompartido>>();
    QCOMPARE(mensajes.last().mensaje.texto, QStringLiteral("tres"));
}

// Open, the pair counts nothing; closed with the mark at the end, only what comes later.
void TestNovedades::abiertoYCerrado()
{
    llega(linea(0, "uno"));
    NovedadesDeChats novedades(m_carpetas.get());
    novedades.setIntervaloSondeo(50);
    novedades.seguir({ par });
    QCOMPARE(novedades.nuevos(par), 1);
    QSignalSpy cuentas(&novedades, &NovedadesDeChats::cuentasCambiadas);
    novedades.abierto(par);
    QCOMPARE(novedades.nuevos(par), 0);
    QCOMPARE(cuentas.size(), 1);
    llega(linea(1, "leído en el chat"));
    m_carpetas->marcarLeido(propia, otra, marcaAlFinal());
    novedades.cerrado(par);
    QCOMPARE(novedades.nuevos(par), 0);
    llega(linea(2, "con el chat cerrado"));
    QTRY_COMPARE(novedades.nuevos(par), 1);
}

// A pair no longer among the closed chats (its match taken back) is let go, its count with
// it; a pair that shares no folder counts nothing.
void TestNovedades::paresSoltados()
{
    llega(linea(0, "uno"));
    const NovedadesDeChats::Par sinCarpeta(propia, QStringLiteral("ee_ff"));
    NovedadesDeChats novedades(m_carpetas.get());
    novedades.seguir({ par, sinCarpeta });
    QCOMPARE(novedades.totalNuevos(), 1);
    QCOMPARE(novedades.nuevos(sinCarpeta), 0);
    QSignalSpy cuentas(&novedades, &NovedadesDeChats::cuentasCambiadas);
    novedades.seguir({ sinCarpeta });
    QCOMPARE(novedades.totalNuevos(), 0);
    QCOMPARE(cuentas.size(), 1);
    llega(linea(1, "dos"));
    QCoreApplication::processEvents();
    QCOMPARE(novedades.totalNuevos(), 0);
}

QTEST_GUILESS_MAIN(TestNovedades)
#include "tst_novedades.moc"
