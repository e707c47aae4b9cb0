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

// What a start-up log shows to be wrong. The program reports a photo that does
// not load, but says nothing when the profile file is missing (its warning box
// just waits), so a profile file that was read shows in the photos that were
// tried: exactly the photos of the sample that the program lacks must be
// reported, and none that it has.
QStringList problemasDelArranque(const QString &log)
{
    QStringList problemas;
    if (log.contains(QStringLiteral("No se pudo abrir el archivo")))
        problemas.append(QStringLiteral("the profile file did not open"));

    static const QRegularExpression fotoFallida(
        QStringLiteral("No se pudo cargar la imagen: \"([^\"]*)\""));
    QStringList informadas;
    for (auto it = fotoFallida.globalMatch(log); it.hasNext();)
        informadas.append(it.next().captured(1));

    const QStringList ausentes = fotosAusentesDeLaMuestra();
    for (const QString &foto : informadas) {
        if (!ausentes.contains(foto))
            problemas.append(QStringLiteral("photo not loaded although present: ") + foto);
    }
    for (const QString &foto : ausentes) {
        if (!informadas.contains(foto))
            problemas.append(QStringLiteral("photo of the profile file never tried: ") + foto);
    }
    return problemas;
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
    QTest::addColumn<bool>("conArchivoPerfiles");
    QTest::newRow("as installed") << true;
    // Proves that the log check sees a missing profile file at all.
    QTest::newRow("profile file removed") << false;
}

void TestInstalacion::arranqueDesdeElLanzador()
{
    QFETCH(bool, conArchivoPerfiles);

    const QString perfiles = instalado(carpetaPrograma + QStringLiteral("/datos/usuarios.csv"));
    const QString apartado = perfiles + QStringLiteral(".aparte");
    if (!conArchivoPerfiles)
        QVERIFY(QFile::rename(perfiles, apartado));
    const auto restaurar = qScopeGuard([&] {
        if (!conArchivoPerfiles)
            QFile::rename(apartado, perfiles);
    });

    // Conversation files would land in the working directory, decisions in the data folder.
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QTemporaryDir casa;
    QVERIFY(casa.isValid());
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("HOME"), casa.path());
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("datos")));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.filePath(QStringLiteral("config")));
    entorno.insert(QStringLiteral("XDG_CACHE_HOME"), casa.filePath(QStringLiteral("cache")));
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    entorno.remove(QStringLiteral("QT_LOGGING_RULES"));

    const Salida salida = ejecutar(QStringLiteral("timeout"),
        { QStringLiteral("4"), instalado(lanzador) }, trabajo.path(), entorno);
    // 124: timeout had to end it, so it was still running.
    QVERIFY2(salida.codigo == 124, qPrintable(salida.texto));

    const QStringList problemas = problemasDelArranque(salida.texto);
    if (conArchivoPerfiles)
        QVERIFY2(problemas.isEmpty(), qPrintable(problemas.join(u'\n') + u'\n' + salida.texto));
    else
        QVERIFY2(!problemas.isEmpty(), qPrintable(salida.texto));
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
    // Qt's Spanish texts for the standard buttons.
    const QString traduccion = paqueteDe(
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm"));
    QVERIFY(!traduccion.isEmpty());
    QVERIFY2(dependeDe(traduccion), qPrintable(traduccion + QStringLiteral(" not in ") + depende));
}

QTEST_GUILESS_MAIN(TestInstalacion)
#include "tst_instalacion.moc"
