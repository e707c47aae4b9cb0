// SPDX-License-Identifier: GPL-3.0-or-later
// The sanitizer build's leak suppressions (tests/lsan.supp): a leak made inside a system
// library they name is let through, a leak of our own still fails. Each leak is made in a
// child process, which LeakSanitizer checks when it exits.
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace {
void *volatile sumidero = nullptr;

// Holds the pointer where the compiler cannot drop it, then forgets it.
void perder(void *memoria)
{
    sumidero = memoria;
    sumidero = nullptr;
}

template <typename Funcion> Funcion buscar(const char *biblioteca, const char *simbolo)
{
    void *manejador = dlopen(biblioteca, RTLD_NOW);
    return manejador ? reinterpret_cast<Funcion>(dlsym(manejador, simbolo)) : nullptr;
}

// A D-Bus message that is never released: memory libdbus allocates.
__attribute__((noinline)) int fugaDeDbus()
{
    using Crear = void *(*)(const char *, const char *, const char *, const char *);
    const auto crear = buscar<Crear>("libdbus-1.so.3", "dbus_message_new_method_call");
    if (!crear)
        return 2;
    perder(crear("org.example.Kerimba", "/", "org.example.Kerimba", "Probar"));
    return 0;
}

// A font pattern that is never destroyed: memory fontconfig allocates.
__attribute__((noinline)) int fugaDeFontconfig()
{
    const auto crear = buscar<void *(*)()>("libfontconfig.so.1", "FcPatternCreate");
    if (!crear)
        return 2;
    perder(crear());
    return 0;
}

__attribute__((noinline)) int fugaPropia()
{
    perder(std::malloc(1024));
    return 0;
}

int fugar(const char *origen)
{
    if (std::strcmp(origen, "dbus") == 0)
        return fugaDeDbus();
    if (std::strcmp(origen, "fontconfig") == 0)
        return fugaDeFontconfig();
    return fugaPropia();
}
}

class TestFugas : public QObject
{
    Q_OBJECT

private slots:
    void supresiones_data();
    void supresiones();
};

void TestFugas::supresiones_data()
{
    QTest::addColumn<QString>("origen");
    QTest::addColumn<QString>("suprimida"); // the entry of lsan.supp that covers it, if any

    QTest::newRow("inside libdbus") << "dbus"
                                    << "libdbus-1.so";
    QTest::newRow("inside fontconfig") << "fontconfig"
                                       << "libfontconfig.so";
    QTest::newRow("in our own code") << "propia"
                                     << "";
}

void TestFugas::supresiones()
{
    QFETCH(QString, origen);
    QFETCH(QString, suprimida);
    QVERIFY2(qEnvironmentVariable("LSAN_OPTIONS").contains(u"lsan.supp"),
        "the sanitized tests run with the suppressions");

    QProcess hijo;
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--fugar"), origen });
    QVERIFY(hijo.waitForFinished(120000));
    const QString salida = QString::fromLocal8Bit(hijo.readAll());

    if (suprimida.isEmpty()) {
        QVERIFY2(
            hijo.exitStatus() != QProcess::NormalExit || hijo.exitCode() != 0, qPrintable(salida));
        QVERIFY2(
            salida.contains(u"ERROR: LeakSanitizer: detected memory leaks"), qPrintable(salida));
        QVERIFY2(salida.contains(u"fugaPropia"), qPrintable(salida));
    } else {
        QVERIFY2(
            hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0, qPrintable(salida));
        QVERIFY2(!salida.contains(u"detected memory leaks"), qPrintable(salida));
        // LeakSanitizer ran, found the leak and let it through by this entry.
        QVERIFY2(salida.contains(u"Suppressions used:") && salida.contains(suprimida),
            qPrintable(salida));
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--fugar") == 0)
        return fugar(argv[2]);
    QCoreApplication aplicacion(argc, argv);
    TestFugas prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_fugas.moc"
