// SPDX-License-Identifier: GPL-3.0-or-later
// A conversation shared through two real Syncthing instances on this machine: what one
// side writes reaches the other's follower, once, in order, whatever the engine does.
#include "archivochat.h"
#include "archivocompartido.h"
#include "reloj.h"
#include "seguidordearchivo.h"
#include "syncthing.h"

#include "apoyo.h"

#include <QtTest>

namespace {

// One side of a pair: its working directory, its own file and its follower of the other's.
struct Estudiante
{
    // Builds every path from the two keys, so the pair agrees on names by passing the same keys
    // swapped. The private file goes under raiz in a directory named after propia, and the shared
    // one goes into the engine's folder.
    Estudiante(
        const QString &raiz, const QString &carpeta, const QString &propia, const QString &otra)
        : clavePropia(propia)
        , claveOtra(otra)
        , local(QDir(raiz).filePath(propia + u'/' + nombreArchivoConversacion(propia, otra)))
        , compartido(QDir(carpeta).filePath(nombreArchivoCompartido(propia, otra, propia)))
        , seguidor(carpeta, propia, otra)
    {
        // The directory under raiz does not exist on first use, and enviar needs it for the
        // private file.
        QDir().mkpath(QFileInfo(local).absolutePath());
        // Connected before iniciar so that messages reported while starting are kept too. The
        // lambda holds this, so an Estudiante has to stay at one address; the tests keep them as
        // locals.
        QObject::connect(&seguidor, &SeguidorDeArchivo::mensajesNuevos,
            [this](const QList<MensajeCompartido> &mensajes) { llegados += mensajes; });
        seguidor.iniciar();
    }
    // Writes one message to the private and the shared file and succeeds only if both writes did.
    // The default time is taken anew at each call; mismoSegundo passes its own to force equal
    // stamps.
    bool enviar(const QString &texto, const QDateTime &hora = Reloj::ahora())
    {
        const GuardadoCompartido hecho = guardarMensajeCompartido(
            local, compartido, lineaConversacion(true, hora, texto).toUtf8());
        return hecho.local && hecho.compartido;
    }
    // The conversation as this side shows it: its own file and the other's, merged.
    QStringList conversacion() const
    {
        // A file that cannot be read counts as an empty conversation, so a side that has written
        // nothing can still show the other's messages.
        const QList<MensajeCompartido> propios = mensajesPropios(
            leerConversacion(leerArchivoConversacion(local).value_or(QByteArray())), clavePropia,
            claveOtra);
        // The path comes from the follower, so this reads the very file whose arrivals fill
        // llegados.
        const QString delOtro = QFileInfo(seguidor.ruta()).absoluteFilePath();
        const QList<MensajeCompartido> ajenos = mensajesDelOtro(
            leerConversacion(leerArchivoConversacion(delOtro).value_or(QByteArray())), claveOtra);
        QStringList lista;
        // Writer, time and text go into each entry, as in "ana_c|2024-03-07T10:00:00|de Ana", so
        // comparing two lists checks order and authorship at once. Qt::ISODate leaves out
        // milliseconds.
        for (const MensajeCompartido &mensaje : mezclarConversaciones(propios, ajenos))
            lista << mensaje.escritor + u'|' + mensaje.mensaje.hora.toString(Qt::ISODate) + u'|'
                    + mensaje.mensaje.texto;
        return lista;
    }
    QStringList textosLlegados() const
    {
        QStringList lista;
        for (const MensajeCompartido &mensaje : llegados) {
            // A message with the wrong writer, or marked as one's own, gets a prefix. The list
            // comparison in the test then fails and shows which message it was.
            if (mensaje.escritor != claveOtra || mensaje.mensaje.esPropio)
                lista << QStringLiteral("(not the other's) ") + mensaje.mensaje.texto;
            else
                lista << mensaje.mensaje.texto;
        }
        return lista;
    }

    QString clavePropia;
    QString claveOtra;
    QString local;
    QString compartido;
    SeguidorDeArchivo seguidor;
    QList<MensajeCompartido> llegados;
};

// How long a change may take through both engines: the watcher's 1 s, the scan, the pull.
constexpr int plazoDeSincronia = 30000;

// Syncthing puts "sync-conflict" into the name of the copy it keeps when two versions clash.
// Hidden files are listed too, since a name with a leading dot would otherwise be missed.
QStringList conflictos(const QString &carpeta)
{
    return QDir(carpeta).entryList(
        { QStringLiteral("*.sync-conflict-*") }, QDir::Files | QDir::Hidden);
}

} // namespace

// One pair of engines serves all the tests, started in initTestCase and reused in slot order. Each
// test takes its own pair of keys (ana_ruiz, ana_b, ana_c), so files left in the shared folders by
// an earlier test do not show up in a later one.
class TestSyncthing : public PruebaAislada
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void soloElLoopback();
    void veinteMensajesYRespuesta();
    void motorDetenido();
    void mismoSegundo();

private:
    // Declared before m_syncthing, so it is destroyed after it: the directory must outlast the
    // engines working in it.
    QTemporaryDir m_raiz;
    std::unique_ptr<ParDeSyncthing> m_syncthing;
};

void TestSyncthing::initTestCase()
{
    const QString motivo = ParDeSyncthing::motivoParaNoCorrer();
    // A skip in initTestCase skips the test functions as well, so none of them reaches m_syncthing
    // while it is null.
    if (!motivo.isEmpty())
        QSKIP(qPrintable(motivo));
    QVERIFY(m_raiz.isValid());
    m_syncthing = std::make_unique<ParDeSyncthing>(m_raiz.path());
    QString error;
    QVERIFY2(m_syncthing->iniciar(&error), qPrintable(error));
}

void TestSyncthing::cleanupTestCase()
{
    // Does nothing if initTestCase skipped and the pointer is still null.
    m_syncthing.reset();
}

void TestSyncthing::soloElLoopback()
{
    for (int lado = 0; lado < 2; ++lado) {
        const QStringList direcciones = m_syncthing->direccionesDeConexion(lado);
        // Without this check an empty list would pass, as the loop below would have nothing to
        // look at.
        QVERIFY(!direcciones.isEmpty());
        for (const QString &direccion : direcciones)
            QVERIFY2(direccion.startsWith(QStringLiteral("127.0.0.1:")), qPrintable(direccion));
    }
}

void TestSyncthing::veinteMensajesYRespuesta()
{
    // The private roots, a and b, and the engines' folders, 0 and 1, are separate, so a message
    // gets across only through Syncthing.
    Estudiante ana(m_raiz.path() + QStringLiteral("/a"), m_syncthing->carpeta(0),
        QStringLiteral("ana_ruiz"), QStringLiteral("lucía_fernández"));
    Estudiante lucia(m_raiz.path() + QStringLiteral("/b"), m_syncthing->carpeta(1),
        QStringLiteral("lucía_fernández"), QStringLiteral("ana_ruiz"));
    QStringList enviados;
    // Five messages of each kind: a line break with a bar, a "<", emoji outside the basic plane,
    // and bars alone. For i = 4 the text is "línea 4", a break, and "segunda | tercera".
    for (int i = 0; i < 20; ++i) {
        const QString texto = i % 4 == 0 ? QStringLiteral("línea %1\nsegunda | tercera").arg(i)
            : i % 4 == 1                 ? QStringLiteral("te quiero <3 %1").arg(i)
            : i % 4 == 2                 ? QStringLiteral("😀🎉 %1").arg(i)
                                         : QStringLiteral("a|b|c %1").arg(i);
        QVERIFY(ana.enviar(texto));
        enviados << texto;
    }
    // The wait runs the event loop, which the follower needs to report anything. Whole lists are
    // compared, so a lost, repeated or misplaced message keeps them unequal until the time runs
    // out.
    QTRY_COMPARE_WITH_TIMEOUT(lucia.textosLlegados(), enviados, plazoDeSincronia);

    QVERIFY(lucia.enviar(QStringLiteral("¡Hola, Ana! <3")));
    QVERIFY(lucia.enviar(QStringLiteral("¿Quedamos | mañana?")));
    QTRY_COMPARE_WITH_TIMEOUT(ana.textosLlegados(),
        (QStringList { QStringLiteral("¡Hola, Ana! <3"), QStringLiteral("¿Quedamos | mañana?") }),
        plazoDeSincronia);
    // Ana's 20 messages and Lucía's 2.
    QCOMPARE(ana.conversacion().size(), 22);
    QCOMPARE(ana.conversacion(), lucia.conversacion());
    // The replies must not have made Lucía's follower report Ana's messages again.
    QCOMPARE(lucia.textosLlegados().size(), 20);
}

// B's engine off while A writes, on again: everything arrives, once, and no conflict copy.
void TestSyncthing::motorDetenido()
{
    Estudiante ana(m_raiz.path() + QStringLiteral("/a"), m_syncthing->carpeta(0),
        QStringLiteral("ana_b"), QStringLiteral("lucía_b"));
    Estudiante lucia(m_raiz.path() + QStringLiteral("/b"), m_syncthing->carpeta(1),
        QStringLiteral("lucía_b"), QStringLiteral("ana_b"));
    QVERIFY(ana.enviar(QStringLiteral("antes")));
    // Waiting here makes sure B has the file before its engine stops, so what follows is a change
    // to a known file and not a first copy.
    QTRY_COMPARE_WITH_TIMEOUT(lucia.textosLlegados(), QStringList { "antes" }, plazoDeSincronia);

    // Stops Lucía's engine alone; both followers go on running.
    QVERIFY(m_syncthing->detener(1));
    QStringList enviados { QStringLiteral("antes") };
    for (int i = 0; i < 5; ++i) {
        QVERIFY(ana.enviar(QStringLiteral("sin B %1").arg(i)));
        enviados << QStringLiteral("sin B %1").arg(i);
    }
    // Writing touches local files only, so it has to succeed with the engine stopped.
    QVERIFY(lucia.enviar(QStringLiteral("B sin red")));
    QString error;
    QVERIFY2(m_syncthing->arrancar(1, &error), qPrintable(error));
    // Reconnecting has its own time limit, so the deliveries below get the full one.
    QVERIFY(m_syncthing->esperarConectados(plazoDeSincronia));
    // The expected list still begins with "antes": had the restart made the follower report the
    // file from the top, it would appear twice.
    QTRY_COMPARE_WITH_TIMEOUT(lucia.textosLlegados(), enviados, plazoDeSincronia);
    QTRY_COMPARE_WITH_TIMEOUT(ana.textosLlegados(), QStringList { "B sin red" }, plazoDeSincronia);
    QCOMPARE(ana.conversacion(), lucia.conversacion());
    QCOMPARE(conflictos(m_syncthing->carpeta(0)), QStringList());
    QCOMPARE(conflictos(m_syncthing->carpeta(1)), QStringList());
    // A late look finds nothing more.
    lucia.seguidor.revisar();
    QCOMPARE(lucia.textosLlegados(), enviados);
}

// Both write in the same second: both see both, in one order.
void TestSyncthing::mismoSegundo()
{
    Estudiante ana(m_raiz.path() + QStringLiteral("/a"), m_syncthing->carpeta(0),
        QStringLiteral("ana_c"), QStringLiteral("lucía_c"));
    Estudiante lucia(m_raiz.path() + QStringLiteral("/b"), m_syncthing->carpeta(1),
        QStringLiteral("lucía_c"), QStringLiteral("ana_c"));
    // Taken once and given to both, as two readings of the clock could fall in different seconds.
    // Lucía writes first, so the order checked below cannot come from the order of writing.
    const QDateTime segundo = Reloj::ahora();
    QVERIFY(lucia.enviar(QStringLiteral("de Lucía"), segundo));
    QVERIFY(ana.enviar(QStringLiteral("de Ana"), segundo));
    QTRY_COMPARE_WITH_TIMEOUT(lucia.textosLlegados(), QStringList { "de Ana" }, plazoDeSincronia);
    QTRY_COMPARE_WITH_TIMEOUT(ana.textosLlegados(), QStringList { "de Lucía" }, plazoDeSincronia);
    const QStringList orden = ana.conversacion();
    QCOMPARE(lucia.conversacion(), orden);
    QCOMPARE(orden.size(), 2);
    // Equal stamps go by the writer's key: Ana's first on both sides.
    QVERIFY2(orden.first().startsWith(QStringLiteral("ana_c|")), qPrintable(orden.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestSyncthing)
#include "tst_syncthing.moc"
