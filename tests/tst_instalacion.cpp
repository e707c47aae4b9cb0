// SPDX-License-Identifier: GPL-3.0-or-later
#include "perfilcsv.h"

#include "apoyo.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <filesystem>

namespace {
// These paths are relative to the install prefix. The tests resolve them through instalado(), and
// the package holds the same tree under ./usr.
const QString carpetaPrograma = QStringLiteral("lib/kerimba");
const QString lanzador = QStringLiteral("bin/kerimba");
// One id names the desktop entry, the metadata and the icons, which is how desktops join the
// three.
const QString id = QStringLiteral("io.github.kerimba.kerimba");
const QString entradaEscritorio = QStringLiteral("share/applications/") + id + ".desktop";
const QString metadatos = QStringLiteral("share/metainfo/") + id + ".metainfo.xml";
const QString creditos = QStringLiteral("share/doc/kerimba/CREDITOS.md");
const QString registroDeCambios = QStringLiteral("share/doc/kerimba/changelog.gz");
const QString paginaDeManual = QStringLiteral("share/man/man1/kerimba.1.gz");
// Each side gives a row in disposicion, which compares the bytes, and one in iconoEnCadaLado,
// which reads the image.
const QList<int> ladosDelIcono { 16, 32, 48, 64, 128, 256 };

// `arg` fills both places of %1, so 48 gives share/icons/hicolor/48x48/apps/ and then the id with
// .png.
QString iconoEnElTema(int lado)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(lado) + id + ".png";
}

// What a tool run left behind. A code of -1 means the tool did not start, crashed or ran out of
// time; `texto` then says so instead of holding its output.
struct Salida
{
    int codigo = -1;
    QString texto;
};

// Runs a program to its end, for up to four minutes, and gives its exit code with both output
// streams in one text. An empty `carpeta` leaves the working directory as it is. On a timeout the
// process is killed when `proceso` goes out of scope.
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

// Standard output only, for tools that also talk on standard error (lintian
// warns there when it runs as root).
Salida ejecutarSinErrores(const QString &programa, const QStringList &argumentos)
{
    QProcess proceso;
    // Standard error goes straight to the test's own, so warnings stay visible in the log without
    // being taken for findings.
    proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso.start(programa, argumentos);
    if (!proceso.waitForFinished(240000) || proceso.exitStatus() != QProcess::NormalExit)
        return { -1, programa + QStringLiteral(" did not finish: ") + proceso.errorString() };
    return { proceso.exitCode(), QString::fromUtf8(proceso.readAllStandardOutput()) };
}

// Unpacks to standard output and leaves the installed file as it is. If gzip cannot be run or
// fails, the result is empty, which then fails the comparison with a source file that has
// contents.
QByteArray descomprimir(const QString &ruta)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), { QStringLiteral("-dc"), ruta });
    if (!gzip.waitForFinished(60000) || gzip.exitCode() != 0)
        return QByteArray();
    return gzip.readAllStandardOutput();
}

// A tool that only the checks of the package need; the set-up installs it.
bool hay(const char *herramienta)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(herramienta)).isEmpty();
}

// The photos of the sample profile file that the program cannot have: the
// sample names more photos than the program carries. The test links the same
// photos, so a path that does not resolve here does not resolve there either.
QStringList fotosAusentesDeLaMuestra()
{
    // Paths keep the order of the file, and one named by two rows appears twice. Rows without a
    // photo are left out.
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
    // Captures the path between the quotes. The pattern must follow the program's message word for
    // word: if that text changed, no photo would be found in the log and the rows that expect none
    // would still pass.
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
    // dpkg -S answers "package: path", or "package:architecture: path" for multi-arch packages.
    // Cutting at the first colon gives the bare name in both cases; a file that no package owns
    // makes dpkg fail and gives an empty name.
    const Salida salida = ejecutar(QStringLiteral("dpkg"), { QStringLiteral("-S"), ruta });
    if (salida.codigo != 0)
        return QString();
    return salida.texto.section(u':', 0, 0).trimmed();
}
}

// Checks what a user would receive. initTestCase installs the build tree into a temporary prefix
// and makes the Debian package from it once; the tests then inspect those two results. They share
// one installed tree, so a test that changes it has to put it back.
class TestInstalacion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void disposicion_data();
    void disposicion();
    void lanzadorEsEnlaceRelativo();
    void entradaDeEscritorio();
    void iconoEnCadaLado_data();
    void iconoEnCadaLado();
    void metadatosAppStream();
    void versionEnCadaArchivo_data();
    void versionEnCadaArchivo();
    void arranqueDesdeElLanzador_data();
    void arranqueDesdeElLanzador();
    void paqueteDebian();
    void lintianSoloElDisenoElegido();
    void paginaDeManualSinAvisos();

private:
    // Turns a path relative to the prefix into one in the temporary install.
    QString instalado(const QString &ruta) const { return m_prefijo.filePath(ruta); }
    QTemporaryDir m_prefijo;
    // Holds the package that m_deb points to, so it has to live as long as the tests that read it.
    // The folder is removed with the test object.
    QTemporaryDir m_salidaPaquete;
    QString m_deb;
};

// Runs before the other tests and their data functions, some of which already read the prefix and
// m_deb. When a check fails here, Qt Test runs none of them.
void TestInstalacion::initTestCase()
{
    QVERIFY(m_prefijo.isValid());
    const Salida salida = ejecutar(QStringLiteral(KERIMBA_CMAKE),
        { QStringLiteral("--install"), QStringLiteral(KERIMBA_CONSTRUCCION),
            QStringLiteral("--prefix"), m_prefijo.path() });
    QVERIFY2(salida.codigo == 0, qPrintable(salida.texto));

    QVERIFY(m_salidaPaquete.isValid());
    // cpack works from the build folder, where its configuration is, while -B sends the package to
    // the temporary folder, so that packages left by earlier builds are not picked up.
    const Salida cpack = ejecutar(QStringLiteral(KERIMBA_CPACK),
        { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"),
            m_salidaPaquete.path() },
        QStringLiteral(KERIMBA_CONSTRUCCION));
    QVERIFY2(cpack.codigo == 0, qPrintable(cpack.texto));
    const QStringList paquetes
        = QDir(m_salidaPaquete.path()).entryList({ QStringLiteral("kerimba_*.deb") }, QDir::Files);
    // With two matches it would be unclear which package the tests are about, and with none
    // `first()` below would have nothing to return.
    QCOMPARE(paquetes.size(), 1);
    m_deb = m_salidaPaquete.filePath(paquetes.first());
}

// `original` is the source file whose bytes the installed one must have. It is empty for the
// executable alone, which disposicion checks by its permissions instead. `comprimido` marks the
// files installed through gzip.
void TestInstalacion::disposicion_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("comprimido");

    const QString recursos = QStringLiteral(KERIMBA_FUENTES "/resources/");
    QTest::newRow("executable") << carpetaPrograma + QStringLiteral("/kerimba") << QString()
                                << false;
    QTest::newRow("profile file beside it")
        << carpetaPrograma + QStringLiteral("/datos/usuarios.csv")
        << QStringLiteral(KERIMBA_MUESTRA) << false;
    QTest::newRow("desktop entry") << entradaEscritorio << recursos + id + ".desktop" << false;
    QTest::newRow("AppStream metadata") << metadatos << recursos + id + ".metainfo.xml" << false;
    QTest::newRow("photo credits and licences")
        << creditos << recursos + QStringLiteral("imagenes/CREDITOS.md") << false;
    QTest::newRow("copyright file") << QStringLiteral("share/doc/kerimba/copyright")
                                    << recursos + QStringLiteral("debian/copyright") << false;
    QTest::newRow("changelog") << registroDeCambios << recursos + QStringLiteral("debian/changelog")
                               << true;
    QTest::newRow("manual page") << paginaDeManual
                                 << QStringLiteral(KERIMBA_FUENTES "/docs/kerimba.1") << true;
    QTest::newRow("lintian overrides")
        << QStringLiteral("share/lintian/overrides/kerimba")
        << recursos + QStringLiteral("debian/lintian-overrides") << false;
    QTest::newRow("scalable icon")
        << QStringLiteral("share/icons/hicolor/scalable/apps/") + id + ".svg"
        << recursos + QStringLiteral("icono/kerimba.svg") << false;
    // The icon rows compare with the source drawings of the same side: 32 pairs the 32x32 theme
    // folder with kerimba-32.png.
    for (const int lado : ladosDelIcono) {
        QTest::addRow("icon %d px", lado)
            << iconoEnElTema(lado) << recursos + QStringLiteral("icono/kerimba-%1.png").arg(lado)
            << false;
    }
}

void TestInstalacion::disposicion()
{
    QFETCH(QString, ruta);
    QFETCH(QString, original);
    QFETCH(bool, comprimido);

    const QFileInfo info(instalado(ruta));
    // isFile() follows links, so a link to a good file would pass without the second condition.
    QVERIFY2(info.isFile() && !info.isSymLink(), qPrintable(info.filePath()));
    if (original.isEmpty()) {
        QVERIFY(info.isExecutable());
        // isExecutable() answers for the user running the test; this asks that other users may run
        // it too.
        QCOMPARE(info.permissions() & QFileDevice::ExeOther, QFileDevice::ExeOther);
    } else {
        // Compressed files are compared by what they unpack to, since the gzip bytes themselves
        // depend on how they were packed.
        const QByteArray contenido
            = comprimido ? descomprimir(info.filePath()) : leerArchivo(info.filePath());
        QCOMPARE(contenido, leerArchivo(original));
        QVERIFY(!info.isExecutable());
    }
    // Installed files are used by accounts other than the one that installed them, so reading by
    // others is required of programs and data alike.
    QVERIFY(info.permissions() & QFileDevice::ReadOther);
}

void TestInstalacion::lanzadorEsEnlaceRelativo()
{
    const QString enlace = instalado(lanzador);
    QVERIFY(QFileInfo(enlace).isSymLink());
    // read_symlink gives the target as it is stored in the link, which is what shows whether it is
    // relative. A relative link still works when the tree is moved, as when the package unpacks
    // under /usr.
    const std::filesystem::path destino = std::filesystem::read_symlink(enlace.toStdString());
    QVERIFY2(destino.is_relative(), destino.c_str());
    // Both sides are resolved in full, because the temporary folder's own path may pass through
    // links.
    QCOMPARE(QFileInfo(enlace).canonicalFilePath(),
        QFileInfo(instalado(carpetaPrograma + QStringLiteral("/kerimba"))).canonicalFilePath());
}

void TestInstalacion::entradaDeEscritorio()
{
    const QString ruta = instalado(entradaEscritorio);
    const Salida validacion = ejecutar(QStringLiteral("desktop-file-validate"), { ruta });
    // The validator may print warnings and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(validacion.codigo == 0 && validacion.texto.trimmed().isEmpty(),
        qPrintable(validacion.texto));

    QMap<QString, QString> claves;
    for (const QString &linea : QString::fromUtf8(leerArchivo(ruta)).split(u'\n')) {
        // The cut is at the first "=", so a value may contain others. Group headers and blank
        // lines have none and are skipped. A translated key such as Comment[es] stays apart from
        // the plain Comment.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual > 0)
            claves.insert(linea.left(igual), linea.mid(igual + 1));
    }
    // The menu starts the launcher through PATH and shows the icon installed
    // under the same name as the entry.
    // A CSV file opened with it from a file manager comes as the one argument.
    QCOMPARE(claves.value(QStringLiteral("Exec")), QFileInfo(lanzador).fileName() + " %f");
    // The value is a list separated by semicolons; splitting it matches a whole entry, not part of
    // a longer type name.
    QVERIFY(claves.value(QStringLiteral("MimeType")).split(u';').contains(u"text/csv"));
    QCOMPARE(claves.value(QStringLiteral("Icon")), id);
    // On X11 a dock joins a window to its entry by the window's class, which Qt
    // takes from the executable's name, not the entry's.
    QCOMPARE(claves.value(QStringLiteral("StartupWMClass")), QFileInfo(lanzador).fileName());
    QVERIFY(claves.value(QStringLiteral("Categories")).split(u';').contains(u"Education"));
    QVERIFY(!claves.value(QStringLiteral("Comment")).isEmpty());
}

void TestInstalacion::iconoEnCadaLado_data()
{
    QTest::addColumn<int>("lado");
    for (const int lado : ladosDelIcono)
        QTest::addRow("%d px", lado) << lado;
}

void TestInstalacion::iconoEnCadaLado()
{
    QFETCH(int, lado);
    QImageReader lector(instalado(iconoEnElTema(lado)));
    // The format and size can be read without decoding the picture. The size must agree with the
    // folder the icon is installed in, as the theme looks icons up by it.
    QCOMPARE(lector.format(), QByteArray("png"));
    QCOMPARE(lector.size(), QSize(lado, lado));
    QVERIFY2(lector.canRead(), qPrintable(lector.errorString()));
}

void TestInstalacion::metadatosAppStream()
{
    const QString ruta = instalado(metadatos);
    QXmlStreamReader xml(leerArchivo(ruta));
    QString componente;
    QString lanzable;
    QStringList idiomasDelResumen;
    while (!xml.atEnd()) {
        // The loop stops at start tags alone; readElementText() then moves the reader on to the
        // matching end tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"id")
            componente = xml.readElementText();
        else if (xml.name() == u"launchable")
            lanzable = xml.readElementText();
        else if (xml.name() == u"summary")
            idiomasDelResumen.append(xml.attributes().value(QStringLiteral("xml:lang")).toString());
    }
    // atEnd() is also true after a parse error, so malformed XML ends the loop quietly and shows
    // up here.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Software centres join the metadata to the menu entry and the icon by the id.
    QCOMPARE(componente, id);
    QCOMPARE(lanzable, QFileInfo(entradaEscritorio).fileName());
    // Exactly two summaries in this order: the first without a language, whose missing attribute
    // reads as an empty string, then the Spanish one.
    QCOMPARE(idiomasDelResumen, (QStringList { QString(), QStringLiteral("es") }));

    // The checks above need no outside tool, so they have already run when this skips the rest.
    if (!hay("appstreamcli"))
        QSKIP("appstreamcli is not installed (scripts/deps installs appstream)");
    // Without the network: the screenshot's and home page's addresses are not tried.
    for (const QStringList &orden :
        { QStringList { QStringLiteral("validate"), QStringLiteral("--pedantic"),
              QStringLiteral("--no-net"), ruta },
            QStringList { QStringLiteral("validate-tree"), QStringLiteral("--pedantic"),
                QStringLiteral("--no-net"), m_prefijo.path() } }) {
        // The first round validates the metadata file by itself, the second the whole installed
        // tree around it.
        const Salida validacion = ejecutar(QStringLiteral("appstreamcli"), orden);
        // Every finding, a pedantic one too, is a line of its own: "P: id:4: tag".
        static const QRegularExpression hallazgo(
            QStringLiteral("^[EWIP]: "), QRegularExpression::MultilineOption);
        // The exit code alone is not enough: findings of lesser severity can be printed with a
        // code of 0, so the text is searched too.
        QVERIFY2(validacion.codigo == 0 && !validacion.texto.contains(hallazgo),
            qPrintable(validacion.texto));
    }
}

// The rows are read from the installed files and the package, so a version that was not carried
// into one of them fails in the row with its name. A pattern that finds nothing gives an empty
// version, which fails the comparison as well.
void TestInstalacion::versionEnCadaArchivo_data()
{
    QTest::addColumn<QString>("version");

    // dpkg-parsechangelog reads the changelog as it is before compression.
    QTemporaryDir temporal;
    // The unpacked copy lives in a temporary folder for as long as this function runs, which is
    // enough because dpkg-parsechangelog finishes before it returns.
    escribirArchivo(
        temporal.filePath(QStringLiteral("changelog")), descomprimir(instalado(registroDeCambios)));
    const Salida parseado = ejecutar(QStringLiteral("dpkg-parsechangelog"),
        { QStringLiteral("-l"), temporal.filePath(QStringLiteral("changelog")),
            QStringLiteral("-S"), QStringLiteral("Version") });
    // If the tool fails, its message takes the version's place, so the failed comparison shows the
    // cause.
    QTest::newRow("changelog, as dpkg reads it")
        << (parseado.codigo == 0 ? parseado.texto.trimmed() : parseado.texto);

    // `match` stops at the first release element, so the metadata must list the newest release
    // first.
    static const QRegularExpression lanzamiento(QStringLiteral("<release version=\"([^\"]+)\""));
    QTest::newRow("latest AppStream release")
        << lanzamiento.match(QString::fromUtf8(leerArchivo(instalado(metadatos)))).captured(1);

    // Takes the version from the page's title line: a field reading "Kerimba 1.2" would give 1.2.
    // MultilineOption lets ^ match there although comment lines may come before it.
    static const QRegularExpression cabecera(
        QStringLiteral("^\\.TH .* \"Kerimba ([^\"]+)\""), QRegularExpression::MultilineOption);
    QTest::newRow("manual page")
        << cabecera.match(QString::fromUtf8(descomprimir(instalado(paginaDeManual)))).captured(1);

    // Asked for a single field, dpkg-deb prints the bare value without the field's name.
    const Salida campo = ejecutar(
        QStringLiteral("dpkg-deb"), { QStringLiteral("-f"), m_deb, QStringLiteral("Version") });
    QTest::newRow("package") << campo.texto.trimmed();
}

// Each file that names the version names the program's.
void TestInstalacion::versionEnCadaArchivo()
{
    QFETCH(QString, version);
    QCOMPARE(version, QStringLiteral(KERIMBA_VERSION));
}

void TestInstalacion::arranqueDesdeElLanzador_data()
{
    // A photo is tried when its card first comes: at start the first card's alone. The
    // sample's first photo is in the bundle, so a start that read the file reports none;
    // with that photo swapped for one the bundle lacks, the report proves the file read.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("informadas");
    QTest::newRow("as installed") << "sample" << QStringList();
    // mid(0, 1) takes at most one path and gives an empty list when no photo is absent, where
    // first() would need an element. The test then fails on its own check that `informadas` has
    // one.
    QTest::newRow("first photo missing") << "missing photo" << fotosAusentesDeLaMuestra().mid(0, 1);
    QTest::newRow("profile file removed") << "removed" << QStringList();
}

// Starts the installed program through its launcher, lets it run for four seconds and reads its
// log. The three cases differ in the profile file: as installed, with its first photo swapped, or
// moved away.
void TestInstalacion::arranqueDesdeElLanzador()
{
    QFETCH(QString, caso);
    QFETCH(QStringList, informadas);

    const QString perfiles = instalado(carpetaPrograma + QStringLiteral("/datos/usuarios.csv"));
    const QString apartado = perfiles + QStringLiteral(".aparte");
    // Read before the rename below, since the swapped copy is built from these bytes.
    const QByteArray muestra = leerArchivo(perfiles);
    if (caso != u"sample")
        QVERIFY(QFile::rename(perfiles, apartado));
    // QVERIFY and QCOMPARE leave the function when they fail, so the file is put back by a guard
    // and later tests find the install whole. The swapped file is removed first because
    // QFile::rename does not overwrite an existing file.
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
        // Only the first occurrence is replaced, by position and length, so the rest of the file
        // keeps its bytes. The check above matters here: an empty `primera` would insert text
        // instead of replacing a path.
        cambiada.replace(cambiada.indexOf(primera), primera.size(), informadas.first().toUtf8());
        escribirArchivo(perfiles, cambiada);
    }

    // Conversation files would land in the working directory, decisions in the data folder.
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QTemporaryDir casa;
    QVERIFY(casa.isValid());
    // The program gets the current environment with its home and XDG folders moved to a temporary
    // one, so the user's own settings and decisions neither affect the run nor are changed by it.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("HOME"), casa.path());
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("datos")));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), casa.filePath(QStringLiteral("config")));
    entorno.insert(QStringLiteral("XDG_CACHE_HOME"), casa.filePath(QStringLiteral("cache")));
    // The offscreen platform needs no display server, so the window can open on a build machine.
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt may send its messages elsewhere, such as the system journal, when there is no terminal;
    // this keeps them on standard error, where `ejecutar` collects them. Logging rules inherited
    // from the caller could silence those messages, hence the removal that follows.
    entorno.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    entorno.remove(QStringLiteral("QT_LOGGING_RULES"));

    const Salida salida = ejecutar(QStringLiteral("timeout"),
        { QStringLiteral("4"), instalado(lanzador) }, trabajo.path(), entorno);
    // 124: timeout had to end it, so it was still running.
    QVERIFY2(salida.codigo == 124, qPrintable(salida.texto));
    // This holds for the removed file too: a start without it must not report a file that could
    // not be opened.
    QVERIFY2(!salida.texto.contains(QStringLiteral("No se pudo abrir el archivo")),
        qPrintable(salida.texto));
    // The list must match exactly, so a report of a second photo fails too: at start only the
    // first card's photo may be tried.
    QCOMPARE(fotosInformadas(salida.texto), informadas);
}

// Reads the package without installing it: first its file list with modes and owners, then the
// fields that say what it depends on.
void TestInstalacion::paqueteDebian()
{
    const QString &deb = m_deb;
    const Salida contenido = ejecutar(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb });
    QVERIFY2(contenido.codigo == 0, qPrintable(contenido.texto));
    // Lines read "-rwxr-xr-x root/root 12345 2024-01-01 00:00 ./usr/lib/kerimba/kerimba".
    QMap<QString, QString> entradas; // path (with "-> target" for links) to mode
    for (const QString &linea : contenido.texto.split(u'\n', Qt::SkipEmptyParts)) {
        const QString modo = linea.section(u' ', 0, 0);
        // The path starts at " ./", after the date and time. In a link's line the target begins
        // with " ../", which does not match, so the entry keeps its "-> target" part.
        const QString ruta = linea.mid(linea.indexOf(QStringLiteral(" ./")) + 1);
        // Directories are left out of the map, but the owner check below covers their lines as
        // well.
        if (!modo.startsWith(u'd'))
            entradas.insert(ruta, modo);
        QVERIFY2(linea.contains(QStringLiteral(" root/root ")), qPrintable(linea));
    }
    const QString archivo = QStringLiteral("-rw-r--r--");
    // The complete list of files with their modes. A new installed file needs an entry here,
    // because the comparison fails on an extra file as it does on a missing one.
    const QMap<QString, QString> esperadas {
        { QStringLiteral("./usr/lib/kerimba/kerimba"), QStringLiteral("-rwxr-xr-x") },
        { QStringLiteral("./usr/lib/kerimba/datos/usuarios.csv"), archivo },
        { QStringLiteral("./usr/bin/kerimba -> ../lib/kerimba/kerimba"),
            QStringLiteral("lrwxrwxrwx") },
        { QStringLiteral("./usr/share/applications/io.github.kerimba.kerimba.desktop"), archivo },
        { QStringLiteral("./usr/share/metainfo/io.github.kerimba.kerimba.metainfo.xml"), archivo },
        { QStringLiteral("./usr/share/icons/hicolor/16x16/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/32x32/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/48x48/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/64x64/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/128x128/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/256x256/apps/io.github.kerimba.kerimba.png"),
            archivo },
        { QStringLiteral("./usr/share/icons/hicolor/scalable/apps/io.github.kerimba.kerimba.svg"),
            archivo },
        { QStringLiteral("./usr/share/man/man1/kerimba.1.gz"), archivo },
        { QStringLiteral("./usr/share/doc/kerimba/CREDITOS.md"), archivo },
        { QStringLiteral("./usr/share/doc/kerimba/changelog.gz"), archivo },
        { QStringLiteral("./usr/share/doc/kerimba/copyright"), archivo },
        { QStringLiteral("./usr/share/lintian/overrides/kerimba"), archivo },
    };
    QCOMPARE(entradas, esperadas);

    const Salida campos = ejecutar(QStringLiteral("dpkg-deb"),
        { QStringLiteral("-f"), deb, QStringLiteral("Package"), QStringLiteral("Depends"),
            QStringLiteral("Section") });
    QVERIFY2(campos.codigo == 0, qPrintable(campos.texto));
    QVERIFY2(campos.texto.contains(QStringLiteral("Package: kerimba\n")), qPrintable(campos.texto));
    // With several fields dpkg-deb prints "Name: value" lines; this keeps the text after "Depends:
    // " up to the end of that line.
    const QString depende
        = campos.texto.section(QStringLiteral("Depends: "), 1).section(u'\n', 0, 0);
    const QStringList nombres = depende.split(QStringLiteral(", "));
    // Compares the name before the first space, so a version condition does not matter:
    // "libqt6widgets6 (>= 6.4)" counts as libqt6widgets6.
    auto dependeDe = [&](const QString &paquete) {
        return std::any_of(nombres.cbegin(), nombres.cend(),
            [&](const QString &d) { return d.section(u' ', 0, 0) == paquete; });
    };
    // Whatever packages hold the plug-ins a photo and a desktop start load.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // These plug-ins are loaded at run time, so the executable is not linked to them and a
    // dependency drawn from its libraries alone would miss them. dpkg is asked who owns them
    // because package names can differ between releases.
    for (const QString &plugin :
        { QStringLiteral("/imageformats/libqjpeg.so"), QStringLiteral("/platforms/libqxcb.so") }) {
        const QString paquete = paqueteDe(plugins + plugin);
        // An empty name means that no installed package owns the plug-in, as with a Qt that did
        // not come from packages; the dependency cannot be checked then, and the test fails.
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

// The package as Debian's checker sees it, pedantic, informational and
// experimental tags too: nothing but the one tag that the program's own folder
// earns on purpose, overridden with the reason.
void TestInstalacion::lintianSoloElDisenoElegido()
{
    if (!hay("lintian"))
        QSKIP("lintian is not installed (scripts/deps installs it)");
    // --show-overrides prints the overridden tags too, as "O:" lines, with the comments of the
    // overrides file as "N:" lines. Without it the accepted tag would not appear at all.
    const Salida lintian = ejecutarSinErrores(QStringLiteral("lintian"),
        { QStringLiteral("--display-info"), QStringLiteral("--display-experimental"),
            QStringLiteral("--pedantic"), QStringLiteral("--show-overrides"), m_deb });
    QStringList etiquetas;
    QStringList razones;
    // The conditional picks the list that the line is added to: notes go to `razones`, everything
    // else to `etiquetas`, so an unexpected kind of line also breaks the exact comparison below.
    for (const QString &linea : lintian.texto.split(u'\n', Qt::SkipEmptyParts))
        (linea.startsWith(QStringLiteral("N: ")) ? razones : etiquetas).append(linea);
    QCOMPARE(etiquetas,
        QStringList {
            QStringLiteral("O: kerimba: executable-in-usr-lib [usr/lib/kerimba/kerimba]") });
    QVERIFY2(!razones.isEmpty(), "the override does not say why");
    QVERIFY2(lintian.codigo == 0, qPrintable(lintian.texto));
}

// mandoc reads the page as man(1) shows it and tells every fault, down to style.
void TestInstalacion::paginaDeManualSinAvisos()
{
    if (!hay("mandoc"))
        QSKIP("mandoc is not installed (scripts/deps installs it)");
    // The source page is checked, not the installed one; disposicion shows that the installed page
    // unpacks to the same bytes.
    const Salida lint = ejecutar(QStringLiteral("mandoc"),
        { QStringLiteral("-T"), QStringLiteral("lint"), QStringLiteral("-W"),
            QStringLiteral("style"), QStringLiteral(KERIMBA_FUENTES "/docs/kerimba.1") });
    QVERIFY2(lint.codigo == 0 && lint.texto.trimmed().isEmpty(), qPrintable(lint.texto));
}

// The program under test runs as a process of its own, so this one needs no GUI application.
QTEST_GUILESS_MAIN(TestInstalacion)
#include "tst_instalacion.moc"
