// SPDX-License-Identifier: GPL-3.0-or-later
// Which messages the transcript holds and where its day lines go, without a window.
#include "paginasconversacion.h"

#include "reloj.h"
#include "transcripcion.h"

#include <QBuffer>
#include <QtTest>

#include <deque>

using Paginas = PaginasDeConversacion;

namespace {

// "Hoy" is the 7th of March 2024 here, mid-afternoon.
const QDateTime ahora(QDate(2024, 3, 7), QTime(15, 30));

// The transcript as a list of texts: "— <day line>" or the message's text.
using Transcripcion = QStringList;

// The transcript a window given `cambio` would show, starting from `antes`.
void aplicar(Transcripcion &transcripcion, const Paginas &paginas, const Paginas::Cambio &cambio)
{
    auto texto = [&paginas](const Paginas::Fila &fila) {
        return fila.esDia() ? QStringLiteral("— ") + fila.texto
                            : paginas.mensaje(fila.mensaje).texto;
    };
    QVERIFY(cambio.quitarArriba + cambio.quitarAbajo <= transcripcion.size());
    transcripcion.remove(0, cambio.quitarArriba);
    for (qsizetype i = cambio.ponerArriba.size(); i-- > 0;)
        transcripcion.prepend(texto(cambio.ponerArriba.at(i)));
    transcripcion.remove(transcripcion.size() - cambio.quitarAbajo, cambio.quitarAbajo);
    for (const Paginas::Fila &fila : cambio.ponerAbajo)
        transcripcion.append(texto(fila));
}

// A message of the test's files: its day (invalid: no time stamp) and text.
struct Escrito
{
    QDate dia;
    QString texto;
};

// What a transcript of the messages from `desde` up to `hasta` reads, day lines heading
// each day's first message, the first one dated included, when `conLineas`.
Transcripcion esperada(
    const QList<Escrito> &escritos, qsizetype desde, qsizetype hasta, bool conLineas = true)
{
    Transcripcion lista;
    QDate anterior;
    for (qsizetype i = desde; i < hasta; ++i) {
        const Escrito &escrito = escritos.at(i);
        if (conLineas && escrito.dia.isValid() && escrito.dia != anterior) {
            anterior = escrito.dia;
            lista << QStringLiteral("— ") + textoDelDia(escrito.dia, ahora.date());
        }
        lista << escrito.texto;
    }
    return lista;
}

QByteArray archivoDe(const QList<Escrito> &escritos, const QByteArray &finDeLinea = "\n")
{
    QByteArray bytes;
    for (qsizetype i = 0; i < escritos.size(); ++i) {
        const Escrito &escrito = escritos.at(i);
        const QByteArray hora = escrito.dia.isValid()
            ? QDateTime(escrito.dia, QTime(9, 7, 41)).toString(Qt::ISODate).toUtf8()
            : QByteArray("sin hora");
        bytes += (i % 3 ? "YO|" : "OTRO|") + hora + '|' + escrito.texto.toUtf8() + finDeLinea;
    }
    return bytes;
}

std::unique_ptr<QIODevice> abierto(const QByteArray &bytes)
{
    auto archivo = std::make_unique<QBuffer>();
    archivo->setData(bytes);
    archivo->open(QIODevice::ReadOnly);
    return archivo;
}

}

class TestPaginasConversacion : public QObject
{
    Q_OBJECT

private slots:
    void init() { Reloj::fijar(ahora); }
    void cleanup() { Reloj::soltar(); }
    void recorrido_data();
    void recorrido();
    void seleccionRetiene();
    void agregadoMientrasSeLeeArriba();
    void extremos_data();
    void extremos();
    void lineasDeDia_data();
    void lineasDeDia();
    void nuevoDiaAlEnviar();
    void sinArchivo();
};

// From the end to the top a page at a time, and back: each step adds the page asked for at
// one end and, past the bound, takes as many from the other; what it shows is always a run
// of the conversation in order, day lines and all, and the rows it tells the window to
// write give exactly that. Every message comes back as it was.
void TestPaginasConversacion::recorrido_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("mensajesPorDia"); // 0: all on one day long ago
    QTest::addColumn<int>("sinHoraCada"); // one message in so many has no time stamp; 0: none
    QTest::addColumn<QByteArray>("finDeLinea");
    const int pagina = int(Paginas::mensajesPorPagina);
    const int limite = int(Paginas::mensajesEnLaTranscripcion);
    QTest::newRow("shorter than a page") << 57 << 0 << 0 << QByteArray("\n");
    QTest::newRow("three pages and a bit, shorter than the bound")
        << pagina * 3 + 57 << 0 << 0 << QByteArray("\n");
    QTest::newRow("longer than the bound")
        << limite + pagina * 3 + 57 << 0 << 0 << QByteArray("\n");
    QTest::newRow("days that end inside pages and across them")
        << limite + pagina * 3 + 57 << 130 << 0 << QByteArray("\r\n");
    QTest::newRow("a day a page") << limite + pagina * 2 << pagina << 0 << QByteArray("\n");
    QTest::newRow("some without a time stamp") << limite + 457 << 130 << 37 << QByteArray("\n");
    QTest::newRow("lines ending in CR alone") << limite + 457 << 130 << 0 << QByteArray("\r");
}

void TestPaginasConversacion::recorrido()
{
    QFETCH(int, total);
    QFETCH(int, mensajesPorDia);
    QFETCH(int, sinHoraCada);
    QFETCH(QByteArray, finDeLinea);
    const qsizetype pagina = Paginas::mensajesPorPagina;
    const qsizetype limite = Paginas::mensajesEnLaTranscripcion;
    QList<Escrito> escritos;
    for (int i = 0; i < total; ++i) {
        const QDate dia = sinHoraCada && i % sinHoraCada == 5
            ? QDate()
            : QDate(2024, 1, 5).addDays(mensajesPorDia ? i / mensajesPorDia : 0);
        escritos.append({ dia, QStringLiteral("mensaje %1").arg(i) });
    }
    Paginas paginas(abierto(archivoDe(escritos, finDeLinea)));
    // Messages are numbered from the file's end: message i of the file is i - total.
    auto desdeElPrincipio = [&](qint64 numero) { return qsizetype(numero + total); };
    auto comprobar = [&](const Transcripcion &vista) {
        const qsizetype desde = desdeElPrincipio(paginas.primero());
        const qsizetype hasta = desdeElPrincipio(paginas.fin());
        QCOMPARE(vista, esperada(escritos, desde, hasta));
        QCOMPARE(qsizetype(paginas.filas().size()), vista.size());
        for (qsizetype i = desde; i < hasta; ++i) {
            QCOMPARE(paginas.mensaje(i - total).texto, escritos.at(i).texto);
            // A broken time stamp shows no time, whenever the file is opened.
            QCOMPARE(paginas.mensaje(i - total).hora.isValid(), escritos.at(i).dia.isValid());
        }
    };

    Transcripcion vista;
    aplicar(vista, paginas, paginas.paginaAnterior());
    QCOMPARE(desdeElPrincipio(paginas.primero()), qMax(qsizetype(0), total - pagina));
    QCOMPARE(desdeElPrincipio(paginas.fin()), total);
    comprobar(vista);
    QCOMPARE(paginas.quedanAnteriores(), total > pagina);
    QVERIFY(!paginas.quedanSiguientes());

    while (paginas.quedanAnteriores()) {
        const qint64 primero = paginas.primero();
        const qint64 fin = paginas.fin();
        aplicar(vista, paginas, paginas.paginaAnterior());
        QCOMPARE(paginas.primero(), qMax(qint64(-total), primero - pagina));
        QCOMPARE(paginas.fin(), qMin(fin, paginas.primero() + limite));
        comprobar(vista);
    }
    QCOMPARE(paginas.primero(), qint64(-total));
    QCOMPARE(paginas.leidos(), qint64(total));
    QCOMPARE(paginas.quedanSiguientes(), total > limite);
    QVERIFY(paginas.paginaAnterior().vacio());

    while (paginas.quedanSiguientes()) {
        const qint64 primero = paginas.primero();
        const qint64 fin = paginas.fin();
        aplicar(vista, paginas, paginas.paginaSiguiente());
        QCOMPARE(paginas.fin(), qMin(qint64(0), fin + pagina));
        QCOMPARE(paginas.primero(), qMax(primero, paginas.fin() - limite));
        comprobar(vista);
    }
    QCOMPARE(paginas.fin(), qint64(0));
    QVERIFY(paginas.paginaSiguiente().vacio());
    // Scrolled back up once more, the messages read again from the file are the same.
    if (total > limite) {
        QVERIFY(paginas.quedanAnteriores());
        aplicar(vista, paginas, paginas.paginaAnterior());
        comprobar(vista);
    }
}

// While text is selected nothing leaves the transcript, whatever page comes; the first
// page after it is let go gives back what is past the bound.
void TestPaginasConversacion::seleccionRetiene()
{
    const qsizetype pagina = Paginas::mensajesPorPagina;
    const qsizetype limite = Paginas::mensajesEnLaTranscripcion;
    const qsizetype total = limite + pagina * 4;
    QList<Escrito> escritos;
    for (qsizetype i = 0; i < total; ++i)
        escritos.append({ QDate(2024, 3, 5), QStringLiteral("mensaje %1").arg(i) });
    Paginas paginas(abierto(archivoDe(escritos)));
    Transcripcion vista;
    while (paginas.fin() - paginas.primero() < limite)
        aplicar(vista, paginas, paginas.paginaAnterior());
    paginas.retenerSeleccion(true);
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        const Paginas::Cambio cambio = paginas.paginaAnterior();
        QCOMPARE(cambio.quitarAbajo, 0);
        aplicar(vista, paginas, cambio);
    }
    QCOMPARE(vista, esperada(escritos, total - limite - 2 * pagina, total));

    paginas.retenerSeleccion(false);
    aplicar(vista, paginas, paginas.paginaAnterior());
    QCOMPARE(paginas.fin() - paginas.primero(), qint64(limite));
    QCOMPARE(vista, esperada(escritos, total - limite - 3 * pagina, total - 3 * pagina));
}

// A message given while the transcript's end is out of it waits below, and comes with the
// page it falls in, after the file's.
void TestPaginasConversacion::agregadoMientrasSeLeeArriba()
{
    const qsizetype limite = Paginas::mensajesEnLaTranscripcion;
    const qsizetype total = limite + 500;
    QList<Escrito> escritos;
    for (qsizetype i = 0; i < total; ++i)
        escritos.append(
            { QDate(2024, 3, 5).addDays(i / 300), QStringLiteral("mensaje %1").arg(i) });
    Paginas paginas(abierto(archivoDe(escritos)));
    Transcripcion vista;
    aplicar(vista, paginas, paginas.paginaAnterior());
    while (paginas.quedanAnteriores())
        aplicar(vista, paginas, paginas.paginaAnterior());
    const Transcripcion arriba = vista;
    const Paginas::Cambio cambio = paginas.agregar({ false, ahora, QStringLiteral("nuevo") });
    QVERIFY(cambio.vacio());
    escritos.append({ ahora.date(), QStringLiteral("nuevo") });
    while (paginas.quedanSiguientes())
        aplicar(vista, paginas, paginas.paginaSiguiente());
    QCOMPARE(paginas.fin(), qint64(1));
    QCOMPARE(vista, esperada(escritos, total + 1 - limite, total + 1));
    QCOMPARE(vista.last(), QStringLiteral("nuevo"));
}

// Moved here from the chat window's tests (lineasDeDia there kept the drawing): a line with
// the day heads each day's first message when the messages are not all from today; a
// message sent now goes under today's line, which comes when it was not there.
// The first and the last page of the whole conversation, reached from wherever the
// transcript stands: the file's first messages and the newest one given, day lines and all.
void TestPaginasConversacion::extremos_data()
{
    QTest::addColumn<int>("total"); // in the file
    QTest::addColumn<int>("dados"); // given afterwards
    QTest::addColumn<int>("subidas"); // pages scrolled up before
    const int pagina = int(Paginas::mensajesPorPagina);
    const int limite = int(Paginas::mensajesEnLaTranscripcion);
    QTest::newRow("shorter than a page") << 57 << 0 << 0;
    QTest::newRow("a page and a bit, from the end") << pagina + 57 << 0 << 0;
    QTest::newRow("6,000 messages, from the end") << 6000 << 0 << 0;
    QTest::newRow("6,000 messages, from the middle") << 6000 << 0 << 14;
    QTest::newRow("6,000 messages, from near the top") << 6000 << 0 << 28;
    QTest::newRow("past the bound, with some given") << limite + 457 << 30 << 3;
    QTest::newRow("a short file, more given than a page") << 57 << pagina + 30 << 1;
    QTest::newRow("no file, only given") << 0 << pagina * 3 << 2;
}

void TestPaginasConversacion::extremos()
{
    QFETCH(int, total);
    QFETCH(int, dados);
    QFETCH(int, subidas);
    const qsizetype pagina = Paginas::mensajesPorPagina;
    QList<Escrito> escritos;
    for (int i = 0; i < total + dados; ++i)
        escritos.append(
            { QDate(2024, 1, 5).addDays(i / 130), QStringLiteral("mensaje %1").arg(i) });
    Paginas paginas(abierto(archivoDe(escritos.first(total))));
    auto desdeElPrincipio = [&](qint64 numero) { return qsizetype(numero + total); };
    Transcripcion vista;
    auto comprobar = [&] {
        QCOMPARE(vista,
            esperada(
                escritos, desdeElPrincipio(paginas.primero()), desdeElPrincipio(paginas.fin())));
        QCOMPARE(qsizetype(paginas.filas().size()), vista.size());
    };
    aplicar(vista, paginas, paginas.paginaAnterior());
    for (int i = total; i < total + dados; ++i)
        aplicar(vista, paginas,
            paginas.agregar({ i % 2 == 0, QDateTime(escritos.at(i).dia, QTime(9, 7, 41)),
                escritos.at(i).texto }));
    for (int i = 0; i < subidas; ++i)
        aplicar(vista, paginas, paginas.paginaAnterior());
    comprobar();

    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        aplicar(vista, paginas, paginas.paginaPrimera());
        QCOMPARE(desdeElPrincipio(paginas.primero()), 0);
        QVERIFY(desdeElPrincipio(paginas.fin()) >= qMin(pagina, qsizetype(total + dados)));
        QVERIFY(!paginas.quedanAnteriores());
        comprobar();
        QVERIFY(paginas.paginaPrimera().vacio());

        aplicar(vista, paginas, paginas.paginaUltima());
        QCOMPARE(paginas.fin(), qint64(dados));
        QVERIFY(desdeElPrincipio(paginas.fin()) - desdeElPrincipio(paginas.primero())
            >= qMin(pagina, qsizetype(total + dados)));
        QVERIFY(!paginas.quedanSiguientes());
        comprobar();
        QVERIFY(paginas.paginaUltima().vacio());
    }
    // Scrolled up from the last page, the pages read are the file's as ever.
    if (paginas.quedanAnteriores()) {
        aplicar(vista, paginas, paginas.paginaAnterior());
        comprobar();
    }
}

void TestPaginasConversacion::lineasDeDia_data()
{
    QTest::addColumn<QList<int>>("diasAtras"); // of each message, from today
    QTest::addColumn<QStringList>("encabezados"); // the day lines, in order
    const QString antier = QStringLiteral("martes, 5 de marzo de 2024");
    QTest::newRow("three days") << QList<int> { 2, 2, 1, 0, 0 }
                                << QStringList { antier, "Ayer", "Hoy" };
    QTest::newRow("today only") << QList<int> { 0, 0, 0 } << QStringList {};
    QTest::newRow("yesterday only") << QList<int> { 1, 1 } << QStringList { "Ayer" };
    QTest::newRow("none today, a day skipped")
        << QList<int> { 9, 2 } << QStringList { "martes, 27 de febrero de 2024", antier };
    QTest::newRow("a day skipped") << QList<int> { 2, 0 } << QStringList { antier, "Hoy" };
}

void TestPaginasConversacion::lineasDeDia()
{
    QFETCH(QList<int>, diasAtras);
    QFETCH(QStringList, encabezados);
    QByteArray archivo;
    Transcripcion esperadas;
    qsizetype siguiente = 0;
    for (int i = 0; i < diasAtras.size(); ++i) {
        const QDateTime hora(ahora.date().addDays(-diasAtras[i]), QTime(10, i));
        archivo += lineaConversacion(i % 2, hora, QStringLiteral("m%1").arg(i)).toUtf8();
        if (!encabezados.isEmpty() && (i == 0 || diasAtras[i] != diasAtras[i - 1]))
            esperadas << QStringLiteral("— ") + encabezados.at(siguiente++);
        esperadas << QStringLiteral("m%1").arg(i);
    }
    Paginas paginas(abierto(archivo));
    Transcripcion vista;
    aplicar(vista, paginas, paginas.paginaAnterior());
    QCOMPARE(vista, esperadas);

    aplicar(vista, paginas, paginas.agregar({ true, Reloj::ahora(), QStringLiteral("ahora") }));
    if (!encabezados.isEmpty() && encabezados.last() != u"Hoy")
        esperadas << QStringLiteral("— Hoy");
    esperadas << QStringLiteral("ahora");
    QCOMPARE(vista, esperadas);
}

// Messages of today show without day lines; when a send falls on the next day, yesterday's
// line comes above them and today's above the message sent.
void TestPaginasConversacion::nuevoDiaAlEnviar()
{
    Reloj::fijar(QDateTime(ahora.date(), QTime(23, 58)));
    QByteArray archivo;
    for (int i = 0; i < 3; ++i)
        archivo += lineaConversacion(
            i % 2, QDateTime(ahora.date(), QTime(23, 50 + i)), QStringLiteral("m%1").arg(i))
                       .toUtf8();
    Paginas paginas(abierto(archivo));
    Transcripcion vista;
    aplicar(vista, paginas, paginas.paginaAnterior());
    QCOMPARE(vista, (Transcripcion { "m0", "m1", "m2" }));
    aplicar(vista, paginas, paginas.agregar({ true, Reloj::ahora(), QStringLiteral("aún hoy") }));
    QCOMPARE(vista, (Transcripcion { "m0", "m1", "m2", "aún hoy" }));

    Reloj::avanzar(3 * 60 * 1000);
    const Paginas::Cambio cambio
        = paginas.agregar({ true, Reloj::ahora(), QStringLiteral("mañana") });
    // Only the two lines and the message are written: what is shown stays.
    QCOMPARE(cambio.quitarArriba + cambio.quitarAbajo, 0);
    QCOMPARE(cambio.ponerArriba.size(), 1);
    QCOMPARE(cambio.ponerAbajo.size(), 2);
    aplicar(vista, paginas, cambio);
    QCOMPARE(vista, (Transcripcion { "— Ayer", "m0", "m1", "m2", "aún hoy", "— Hoy", "mañana" }));
}

// A pair with no file: nothing to read, the messages given are shown, and stay.
void TestPaginasConversacion::sinArchivo()
{
    Paginas paginas;
    QVERIFY(!paginas.quedanAnteriores());
    QVERIFY(paginas.paginaAnterior().vacio());
    Transcripcion vista;
    aplicar(vista, paginas, paginas.agregar({ false, QDateTime(), QStringLiteral("sin hora") }));
    aplicar(vista, paginas, paginas.agregar({ true, ahora, QStringLiteral("hoy") }));
    QCOMPARE(vista, (Transcripcion { "sin hora", "hoy" }));
    QCOMPARE(paginas.mensaje(0).hora, ahora);
    QCOMPARE(paginas.leidos(), qint64(2));
}

QTEST_GUILESS_MAIN(TestPaginasConversacion)
#include "tst_paginasconversacion.moc"
