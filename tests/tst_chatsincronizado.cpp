// SPDX-License-Identifier: GPL-3.0-or-later
// Two chat windows as the two students of one pair, each with its own working directory and
// data, their shared folders kept alike by two real Syncthing instances on this machine.
#include "chatwindow.h"

#include "apoyo.h"
#include "carpetascompartidas.h"
#include "novedades.h"
#include "syncthing.h"
#include "usuario.h"

#include <QElapsedTimer>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

namespace {

// How long a message may take through both engines: the watcher's 1 s, the scan, the pull.
constexpr int plazoDeSincronia = 30000;

// One student: the own and the other's profile, a working directory (the conversation file)
// and the data folder's file of shared folders, and the chat with the other.
struct Estudiante
{
    Estudiante(const QString &raiz, const QString &nombre, const QString &otroNombre)
        : propio(nombre, QStringLiteral("Informática"), 21, false, QString())
        , otro(otroNombre, QStringLiteral("Medicina"), 22, true, QString())
        , trabajo(raiz + u'/' + propio.claveConversacion())
        , carpetas(trabajo + QStringLiteral("/datos/compartidas.json"))
    {
        QDir().mkpath(trabajo);
    }
    // The conversation file is the working directory's: the window's actions run in it.
    void aqui() const { QDir::setCurrent(trabajo); }
    void abrir(const QString &carpeta)
    {
        aqui();
        chat = std::make_unique<ChatWindow>(&propio, &otro, &carpetas);
        chat->show();
        QVERIFY(chat->compartirEn(carpeta));
    }
    void enviar(const QString &texto)
    {
        aqui();
        ::enviar(*chat, texto);
    }
    // The transcript with the own messages under the own name, as the other's window has them.
    QStringList conversacion() const
    {
        QString plano = transcripcion(*chat)->toPlainText();
        plano.replace(QChar::LineSeparator, u'\n');
        plano.remove(QChar(0x200B));
        plano.replace(QStringLiteral("] Tú: "), QStringLiteral("] ") + propio.nombre() + ": ");
        return plano.split(u'\n');
    }
    QStringList mensajesDe(const QString &nombre) const
    {
        QStringList lista;
        const QString marca = QStringLiteral("] ") + nombre + QStringLiteral(": ");
        for (const QString &linea : conversacion())
            if (const qsizetype donde = linea.indexOf(marca); donde > 0)
                lista << linea.mid(donde + marca.size());
        return lista;
    }

    Usuario propio;
    Usuario otro;
    QString trabajo;
    CarpetasCompartidas carpetas;
    std::unique_ptr<ChatWindow> chat;
};

// The message's first line, as the transcript shows it on the sender's line.
QString primeraLinea(const QString &texto)
{
    return texto.section(u'\n', 0, 0);
}

} // namespace

class TestChatSincronizado : public PruebaAislada
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void conversacionDeDosVentanas();

private:
    QTemporaryDir m_raiz;
    std::unique_ptr<ParDeSyncthing> m_syncthing;
};

void TestChatSincronizado::initTestCase()
{
    const QString motivo = ParDeSyncthing::motivoParaNoCorrer();
    if (!motivo.isEmpty())
        QSKIP(qPrintable(motivo));
    QVERIFY(m_raiz.isValid());
    m_syncthing = std::make_unique<ParDeSyncthing>(m_raiz.path());
    QString error;
    QVERIFY2(m_syncthing->iniciar(&error), qPrintable(error));
}

void TestChatSincronizado::cleanupTestCase()
{
    m_syncthing.reset();
}

// A writes, B's open chat shows each message in order as A's; B answers and both windows
// hold the same conversation in the same order; with B's chat closed, what A writes counts.
void TestChatSincronizado::conversacionDeDosVentanas()
{
    Estudiante ana(m_raiz.path(), QStringLiteral("Ana Ruiz"), QStringLiteral("Lucía Fernández"));
    Estudiante lucia(m_raiz.path(), QStringLiteral("Lucía Fernández"), QStringLiteral("Ana Ruiz"));
    ana.abrir(m_syncthing->carpeta(0));
    lucia.abrir(m_syncthing->carpeta(1));

    // One at a time first, each waited for in B's window: how long the way takes.
    QStringList enviados;
    QList<qint64> tiempos;
    for (int i = 0; i < 5; ++i) {
        const QString texto = QStringLiteral("hola %1 <3 😀 | a|b").arg(i);
        QElapsedTimer reloj;
        reloj.start();
        ana.enviar(texto);
        enviados << texto;
        QTRY_COMPARE_WITH_TIMEOUT(
            lucia.mensajesDe(ana.propio.nombre()).size(), enviados.size(), plazoDeSincronia);
        tiempos << reloj.elapsed();
    }
    std::sort(tiempos.begin(), tiempos.end());
    qInfo("from A's send to B's window: median %lld ms (of %lld to %lld ms)",
        tiempos.at(tiempos.size() / 2), tiempos.first(), tiempos.last());

    // Then 15 at once, several lines among them.
    for (int i = 5; i < 20; ++i) {
        const QString texto = i % 3 == 0 ? QStringLiteral("línea %1\nsegunda | tercera").arg(i)
            : i % 3 == 1                 ? QStringLiteral("te quiero <3 %1").arg(i)
                                         : QStringLiteral("🎉 a|b|c %1").arg(i);
        ana.enviar(texto);
        enviados << texto;
    }
    QStringList primeras;
    for (const QString &texto : std::as_const(enviados))
        primeras << primeraLinea(texto);
    QTRY_COMPARE_WITH_TIMEOUT(lucia.mensajesDe(ana.propio.nombre()), primeras, plazoDeSincronia);

    lucia.enviar(QStringLiteral("¡Hola, Ana! <3"));
    lucia.enviar(QStringLiteral("¿Quedamos | mañana?"));
    QTRY_COMPARE_WITH_TIMEOUT(ana.mensajesDe(lucia.propio.nombre()),
        (QStringList { "¡Hola, Ana! <3", "¿Quedamos | mañana?" }), plazoDeSincronia);
    QCOMPARE(ana.conversacion(), lucia.conversacion());
    QCOMPARE(ana.mensajesDe(ana.propio.nombre()), primeras);

    // Both write at once (within one second, as a rule): each window shows both, in the same
    // order on both sides.
    ana.enviar(QStringLiteral("a la vez, de Ana"));
    lucia.enviar(QStringLiteral("a la vez, de Lucía"));
    QTRY_VERIFY_WITH_TIMEOUT(
        lucia.mensajesDe(ana.propio.nombre()).contains("a la vez, de Ana"), plazoDeSincronia);
    QTRY_VERIFY_WITH_TIMEOUT(
        ana.mensajesDe(lucia.propio.nombre()).contains("a la vez, de Lucía"), plazoDeSincronia);
    QCOMPARE(ana.conversacion(), lucia.conversacion());

    // B's chat closed: what A writes now is counted for B from where B read.
    lucia.aqui();
    lucia.chat->close();
    NovedadesDeChats novedades(&lucia.carpetas);
    const NovedadesDeChats::Par par(
        lucia.propio.claveConversacion(), ana.propio.claveConversacion());
    novedades.seguir({ par });
    QCOMPARE(novedades.nuevos(par), 0);
    ana.enviar(QStringLiteral("¿sigues ahí?"));
    ana.enviar(QStringLiteral("te escribo luego"));
    QTRY_COMPARE_WITH_TIMEOUT(novedades.nuevos(par), 2, plazoDeSincronia);
    ana.chat->close();
}

QTEST_MAIN(TestChatSincronizado)
#include "tst_chatsincronizado.moc"
