// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notice of a message, as a notification server on a session bus of the test's
// own receives it.
#include "aviso.h"

#include <QDBusConnection>
#include <QProcess>
#include <QtTest>

namespace {

// A notification server: keeps what each Notify call brought.
class Servidor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Aviso
    {
        QString programa;
        QString titulo;
        QString cuerpo;
        QVariantMap pistas;
    };
    QList<Aviso> avisos;

public slots:
    uint Notify(const QString &programa, uint, const QString &, const QString &titulo,
        const QString &cuerpo, const QStringList &, const QVariantMap &pistas, int)
    {
        avisos.append({ programa, titulo, cuerpo, pistas });
        return uint(avisos.size());
    }
};

} // namespace

class TestAviso : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void avisos_data();
    void avisos();

private:
    QProcess m_bus;
    Servidor m_servidor;
};

// A bus of its own, named in the environment before the program's first use of the session bus.
void TestAviso::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (package dbus)");
    m_bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY(m_bus.canReadLine());
    const QString direccion = QString::fromUtf8(m_bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", direccion.toUtf8());
    QDBusConnection servidor = QDBusConnection::connectToBus(direccion, QStringLiteral("servidor"));
    QVERIFY(servidor.isConnected());
    QVERIFY(servidor.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(servidor.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_servidor,
        QDBusConnection::ExportAllSlots));
}

void TestAviso::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("servidor"));
    m_bus.kill();
    m_bus.waitForFinished();
}

// The other's name and text come as they are, escaped where a server reads markup; a long
// message is cut.
void TestAviso::avisos_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("cuerpo");
    QTest::newRow("plain") << "Ana Ruiz"
                           << "¿Quedamos? <3 😀"
                           << "Mensaje de Ana Ruiz"
                           << "¿Quedamos? &lt;3 😀";
    QTest::newRow("markup")
        << "Ana Ruiz"
        << "<b>hola</b> <img src=\"file:///etc/passwd\">"
        << "Mensaje de Ana Ruiz"
        << "&lt;b&gt;hola&lt;/b&gt; &lt;img src=&quot;file:///etc/passwd&quot;&gt;";
    QTest::newRow("lines") << "Ana\nRuiz" << QStringLiteral("uno\u2028dos") << "Mensaje de Ana↵Ruiz"
                           << "uno\ndos";
    QTest::newRow("long") << "Ana Ruiz" << QString(5000, u'a') << "Mensaje de Ana Ruiz"
                          << QString(200, u'a') + QStringLiteral("…");
}

void TestAviso::avisos()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(QString, titulo);
    QFETCH(QString, cuerpo);
    m_servidor.avisos.clear();
    avisarDeMensaje(nombre, texto);
    QTRY_COMPARE(m_servidor.avisos.size(), 1);
    const Servidor::Aviso &aviso = m_servidor.avisos.first();
    QCOMPARE(aviso.programa, QStringLiteral("Kerimba"));
    QCOMPARE(aviso.titulo, titulo);
    QCOMPARE(aviso.cuerpo, cuerpo);
    QCOMPARE(
        aviso.pistas.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
}

QTEST_GUILESS_MAIN(TestAviso)
#include "tst_aviso.moc"
