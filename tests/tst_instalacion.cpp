// SPDX-License-Identifier: GPL-3.0-or-later
#include "perfilcsv.h"

#include "apoyo.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

namespace {
const QString carpetaPrograma = QStringLiteral("lib/kerimba");
const QString lanzador = QStringLiteral("bin/kerimba");
const QString entradaEscritorio = QStringLiteral("share/applications/kerimba.desktop");
const QString creditos = QStringLiteral("share/doc/kerimba/CREDITOS.md");

struct Salida
{
    int codigo = -1;
    QString texto;
};

Salida ejecutar(const QString &programa, const QStringList &argumentos,
    const QString &carpeta = QString(),
    const QProcessEnvironment &entorno = QProcessEnvironment::systemEnvironment())
{
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.setProcessEnvironment(entorno);
    if (!carpeta.isEmpty())
        proceso.setWorkingDirectory(carpeta);
    proceso.start(programa, argumentos);
    if (!proceso.waitForFinished(240000) || proceso.exitStatus() != QProcess::NormalExit)
        return { -1, programa + QStringLiteral(" did not finish: ") + proceso.errorString() };
    return { proceso.exitCode(), QString::fromUtf8(proceso.readAll()) };
}

// The photos of the sample profile file that the program cannot have: the
// sample names more photos than the program carries. The test links the same
// photos, so a path that does not resolve here does not resolve there either.
QStringList fotosAusentesDeLaMuestra()
{
    QStringList ausentes;
    for (const FilaPerfil &fila : leerPerfiles(leerArchivo(QStringLiteral(KERIMBA_MUESTRA)))) {
        if (!fila.imagen.isEmpty() && !QFile::exists(fila.imagen))
            ausentes.append(fila.imagen);
    }
    return ausentes;
}

// The photos a start-up log reports as not loaded, in order.
QStringList fotosInformadas(const QString &log)
{
    static const QRegularExpression fotoFallida(
        QStringLiteral("No se pudo cargar la imagen: \"([^\"]*)\""));
    QStringList informadas;
    for (auto it = fotoFallida.globalMatch(log); it.hasNext();)
        informadas.append(it.next().captured(1));
    return informadas;
}

// The package that holds a file, as dpkg knows it.
QString paqueteDe(const QString &ruta)
{
    const Salida salida = ejecutar(QStringLiteral("dpkg"), { QStringLiteral("-S"), ruta });
    if (salida.codigo != 0)
        return QString();
    return salida.texto.section(u':', 0, 0).trimmed();
}
}

class TestInstalacion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void disposicion_data();
    void disposicion();
    void lanzadorEsEnlaceRelativo();
    void entradaDeEscritorio();
    void arranqueDesdeElLanzador_data();
    void arranqueDesdeElLanzador();
    void paqueteDebian();

private:
    QString instalado(const QString &ruta) const { return m_prefijo.filePath(ruta); }
    QTemporaryDir m_prefijo;
};

void TestInstalacion::initTestCase()
{
    QVERIFY(m_prefijo.isValid());
    const Salida salida = ejecutar(QStringLiteral(KERIMBA_CMAKE),
        { QStringLiteral("--install"), QStringLiteral(KERIMBA_CONSTRUCCION),
            QStringLiteral("--prefix"), m_prefijo.path() });
    QVERIFY2(salida.codigo == 0, qPrintable(salida.texto));
}

void TestInstalacion::disposicion_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("original");

    const QString fuentes = QStringLiteral(KERIMBA_FUENTES);
    QTest::newRow("executable") << carpetaPrograma + QStringLiteral("/kerimba") << QString();
    QTest::newRow("profile file beside it")
        << carpetaPrograma + QStringLiteral("/datos/usuarios.csv")
        << QStringLiteral(KERIMBA_MUESTRA);
    QTest::newRow("desktop entry")
        << entradaEscritorio << fuentes + QStringLiteral("/resources/kerimba.desktop");
    QTest::newRow("photo credits and licences")
        << creditos << fuentes + QStringLiteral("/resources/imagenes/CREDITOS.md");
}

void TestInstalacion::disposicion()
{
    QFETCH(QString, ruta);
    QFETCH(QString, original);

    const QFileInfo info(instalado(ruta));
    QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(info.filePath()));
    if (original.isEmpty()) {
        QVERIFY(info.isExecutable());
        QCOMPARE(info.permissions() & QFileDevice::ExeOther, QFileDevice::ExeOther);
    } else {
        QCOMPARE(leerArchivo(info.filePath()), leerArchivo(original));
        QVERIFY(!info.isExecutable());
    }
    QVERIFY(info.permissions() & QFileDevice::ReadOther);
}

void TestInstalacion::lanzadorEsEnlaceRelativo()
{
    const QString enlace = instalado(lanzador);
    QVERIFY(QFileInfo(enlace).isSymLink());
    const std::filesystem::path destino = std::filesystem::read_symlink(enlace.toStdString());
    QVERIFY2(destino.is_relative(), destino.c_str());
    QCOMPARE(QFileInfo(enlace).canonicalFilePath(),
        QFileInfo(instalado(carpetaPrograma + QStringLiteral("/kerimba"))).canonicalFilePath());
}

void TestInstalacion::entradaDeEscritorio()
{
    const QString ruta = instalado(entradaEscritorio);
    const Salida validacion = ejecutar(QStringLiteral("desktop-file-validate"), { ruta });
    QVERIFY2(validacion.codigo == 0 && validacion.texto.trimmed().isEmpty(),
        qPrintable(validacion.texto));

    QMap<QString, QString> claves;
    for (const QString &linea : QString::fromUtf8(leerArchivo(ruta)).split(u'\n')) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual > 0)
            claves.insert(linea.left(igual), linea.mid(igual + 1));
    }
    // The menu starts the launcher through PATH; the window sets no icon and
    // none is installed.
    QCOMPARE(claves.value(QStringLiteral("Exec")), QFileInfo(lanzador).fileName());
    QVERIFY(!claves.contains(QStringLiteral("Icon")));
    QVERIFY(claves.value(QStringLiteral("Categories")).split(u';').contains(u"Education"));
    QVERIFY(!claves.value(QStringLiteral("Comment")).isEmpty());
}

void TestInstalacion::arranqueDesdeElLanzador_data()
{
    // A photo is tried when its card first comes: at start the first card's alone. The
    // sample's first photo is in the bundle, so a start that read the file reports none;
    // with that photo swapped for one the bundle lacks, the report proves the file read.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("informadas");
    QTest::newRow("as installed") << "sample" << QStringList();
    QTest::newRow("first photo missing") << "missing photo" << fotosAusentesDeLaMuestra().mid(0, 1);
    QTest::newRow("profile file removed") << "removed" << QStringList();
}

void TestInstalacion::arranqueDesdeElLanzador()
{
    QFETCH(QString, caso);
    QFETCH(QStringList, informadas);

    const QString perfiles = instalado(carpetaPrograma + QStringLiteral("/datos/usuarios.csv"));
    const QString apartado = perfiles + QStringLiteral(".aparte");
    const QByteArray muestra = leerArchivo(perfiles);
    if (caso != u"sample")
        QVERIFY(QFile::rename(perfiles, apartado));
    const auto restaurar = qScopeGuard([&] {
        if (caso != u"sample") {
            QFile::remove(perfiles);
            QFile::rename(apartado, perfiles);
        }
    });
    if (caso == u"missing photo") {
        const QByteArray primera = leerPerfiles(muestra).value(0).imagen.toUtf8();
        QVERIFY(!primera.isEmpty() && !informadas.isEmpty());
        QByteArray cambiada = muestra;
        cambiada.replace(cambiada.indexOf(primera), primera.size(), informadas.first().toUtf8());
        escribirArchivo(perfiles, cambiada);
    }

    // Conversation files would land in the working directory.
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    entorno.remove(QStringLiteral("QT_LOGGING_RULES"));

    const Salida salida = ejecutar(QStringLiteral("timeout"),
        { QStringLiteral("4"), instalado(lanzador) }, trabajo.path(), entorno);
    // 124: timeout had to end it, so it was still running.
    QVERIFY2(salida.codigo == 124, qPrintable(salida.texto));
    QVERIFY2(!salida.texto.contains(QStringLiteral("No se pudo abrir el archivo")),
        qPrintable(salida.texto));
    QCOMPARE(fotosInformadas(salida.texto), informadas);
}

void TestInstalacion::paqueteDebian()
{
    QTemporaryDir salidaPaquete;
    QVERIFY(salidaPaquete.isValid());
    const Salida cpack = ejecutar(QStringLiteral(KERIMBA_CPACK),
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), salidaPaquete.path() },
        QStringLiteral(KERIMBA_CONSTRUCCION));
    QVERIFY2(cpack.codigo == 0, qPrintable(cpack.texto));
    const QStringList paquetes
        = QDir(salidaPaquete.path()).entryList({ QStringLiteral("kerimba_*.deb") }, QDir::Files);
    QCOMPARE(paquetes.size(), 1);
    const QString deb = salidaPaquete.filePath(paquetes.first());

    const Salida contenido = ejecutar(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    QVERIFY2(contenido.codigo == 0, qPrintable(contenido.texto));
    // Lines read "-rwxr-xr-x root/root 12345 2024-01-01 00:00 ./usr/lib/kerimba/kerimba".
    QMap<QString, QString> entradas; // path (with "-> target" for links) to mode
    for (const QString &linea : contenido.texto.split(u'\n', Qt::SkipEmptyParts)) {
        const QString modo = linea.section(u' ', 0, 0);
        const QString ruta = linea.mid(linea.indexOf(QStringLiteral(" ./")) + 1);
        if (!modo.startsWith(u'd'))
            entradas.insert(ruta, modo);
        QVERIFY2(linea.contains(QStringLiteral(" root/root ")), qPrintable(linea));
    }
    const QMap<QString, QString> esperadas {
        { QStringLiteral("./usr/lib/kerimba/kerimba"), QStringLiteral("-rwxr-xr-x") },
        { QStringLiteral("./usr/lib/kerimba/datos/usuarios.csv"), QStringLiteral("-rw-r--r--") },
        { QStringLiteral("./usr/bin/kerimba -> ../lib/kerimba/kerimba"),
            QStringLiteral("lrwxrwxrwx") },
        { QStringLiteral("./usr/share/applications/kerimba.desktop"),
            QStringLiteral("-rw-r--r--") },
        { QStringLiteral("./usr/share/doc/kerimba/CREDITOS.md"), QStringLiteral("-rw-r--r--") },
    };
    QCOMPARE(entradas, esperadas);

    const Salida campos = ejecutar(QStringLiteral("dpkg-deb"),
        { QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Depends"),
            QStringLiteral("Section") });
    QVERIFY2(campos.codigo == 0, qPrintable(campos.texto));
    QVERIFY2(campos.texto.contains(QStringLiteral("Package: kerimba\n")), qPrintable(campos.texto));
    const QString depende
        = campos.texto.section(QStringLiteral("Depends: "), 1).section(u'\n', 0, 0);
    const QStringList nombres = depende.split(QStringLiteral(", "));
    auto dependeDe = [&](const QString &paquete) {
        return std::any_of(nombres.cbegin(), nombres.cend(),
            [&](const QString &d) { return d.section(u' ', 0, 0) == paquete; });
    };
    // Whatever packages hold the plug-ins a photo and a desktop start load.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &plugin :
        { QStringLiteral("/imageformats/libqjpeg.so"), QStringLiteral("/platforms/libqxcb.so") }) {
        const QString paquete = paqueteDe(plugins + plugin);
        QVERIFY2(!paquete.isEmpty(), qPrintable(plugin));
        QVERIFY2(dependeDe(paquete), qPrintable(paquete + QStringLiteral(" not in ") + depende));
    }
    QVERIFY2(dependeDe(QStringLiteral("libqt6widgets6")), qPrintable(depende));
}

QTEST_GUILESS_MAIN(TestInstalacion)
#include "tst_instalacion.moc"
