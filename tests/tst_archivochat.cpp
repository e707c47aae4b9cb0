// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivochat.h"

#include "apoyo.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {
// Checks how a line is appended to a conversation file, read back and located, using real files
// named relative to the working directory. Data functions hand rows to the test of the same name,
// which puts a starting state on disk, calls the storing, reading or locating function and
// compares the bytes, permissions or file type found afterwards. The rows reuse the name below
// without removing it, so they depend on starting in a directory where nothing has that name yet.
const QString archivo = QStringLiteral("chat_aa_dd_bb_cc.txt");
// 28 bytes with its LF. The failing-write rows take their sizes from it: 14 for half the line, 27
// for all but the line end.
const QByteArray linea = "YO|2024-03-05T09:07:41|hola\n";
// The line as it goes in, with the line end of the system's text files.
const QByteArray guardada = linea.chopped(1) + finDeLinea;

// What stands at `ruta` itself, a link not followed: its type, and its target or bytes.
QString entrada(const QString &ruta)
{
    const QFileInfo info(ruta);
    // The link check has to come first: exists(), isDir() and isFile() follow links, so a dangling
    // link would otherwise be reported as "nothing".
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    if (!info.exists())
        return QStringLiteral("nothing");
    if (info.isDir())
        return QStringLiteral("directory");
    // Stops here before any read: a FIFO without a writer would block the test, and a device may
    // have no end.
    if (!info.isFile())
        return QStringLiteral("special file");
    // Percent encoding keeps line ends and odd bytes visible in a failed comparison: "a|b\n"
    // becomes "a|b%0A". Space, bar and colon are left readable.
    return QStringLiteral("file: ") + QString::fromUtf8(leerArchivo(ruta).toPercentEncoding(" |:"));
}
}

class TestArchivoChat : public PruebaAislada
{
    Q_OBJECT

private slots:

    void agregar_data();
    void agregar();
    void soloDeEscritura();
    void archivoNuevoPrivado();
    void escrituraQueFalla_data();
    void escrituraQueFalla();
    void noEsUnArchivo_data();
    void noEsUnArchivo();
    void formaDescompuesta_data();
    void formaDescompuesta();

private:
};

void TestArchivoChat::agregar_data()
{
    // Tells a missing file from an empty one, since `antes` is empty for both.
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QByteArray>("despues");

    QTest::newRow("missing file is created") << false << QByteArray() << guardada;
    QTest::newRow("empty file") << true << QByteArray() << guardada;
    QTest::newRow("after a whole line") << true << QByteArray("OTRO|2024-03-05T09:00:00|antes\n")
                                        << "OTRO|2024-03-05T09:00:00|antes\n" + guardada;
    QTest::newRow("a torn last line gets its line end first")
        << true << QByteArray("OTRO|2024-03-05T09:00:00|a medio")
        << "OTRO|2024-03-05T09:00:00|a medio" + finDeLinea + guardada;
    // The lone LF completes the CR already there. Adding a whole CR LF would give "\r\r\n", so the
    // expected bytes are the same whatever finDeLinea is.
    QTest::newRow("torn after the CR of a CR LF")
        << true << QByteArray("OTRO|2024-03-05T09:00:00|antes\r")
        << "OTRO|2024-03-05T09:00:00|antes\r\n" + guardada;
    QTest::newRow("CR LF line ends left as they are")
        << true << QByteArray("OTRO|2024-03-05T09:00:00|antes\r\n")
        << "OTRO|2024-03-05T09:00:00|antes\r\n" + guardada;
}

void TestArchivoChat::agregar()
{
    QFETCH(bool, existe);
    QFETCH(QByteArray, antes);
    QFETCH(QByteArray, despues);
    if (existe)
        escribirArchivo(archivo, antes);
    QVERIFY(guardarEnArchivoConversacion(archivo, linea));
    QCOMPARE(leerArchivo(archivo), despues);
    // The program's own reader must return the raw bytes, with CR LF not turned into LF.
    QCOMPARE(leerArchivoConversacion(archivo), std::optional<QByteArray>(despues));
}

// Read access is only for the look at the last byte: without it the line still goes in.
void TestArchivoChat::soloDeEscritura()
{
#ifdef Q_OS_WIN
    QSKIP("Windows cannot keep a file's owner from reading it through its attributes");
#endif
    escribirArchivo(archivo, "OTRO|2024-03-05T09:00:00|antes\n");
    QFile permisos(archivo);
    QVERIFY(permisos.setPermissions(QFileDevice::WriteOwner));
    // Root is not held back by permission bits, so the unreadable state cannot be made for it. The
    // open is tried instead of asking for the user id.
    if (permisos.open(QIODevice::ReadOnly))
        QSKIP("this user reads the file whatever its permissions (root)");
    // An unreadable file gives nullopt, which callers can tell from an empty conversation.
    QCOMPARE(leerArchivoConversacion(archivo), std::nullopt);
    QVERIFY(guardarEnArchivoConversacion(archivo, linea));
    // Reading is allowed again only after the append, so that the test itself can look at the
    // result.
    QVERIFY(permisos.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(leerArchivo(archivo), "OTRO|2024-03-05T09:00:00|antes\n" + guardada);
}

// A conversation file the program makes is the user's alone under the usual umask; one that
// is there keeps its permissions.
void TestArchivoChat::archivoNuevoPrivado()
{
#ifndef Q_OS_UNIX
    QSKIP("permission bits are Unix's");
#else
    // The umask belongs to the whole process. The results are kept in variables and verified after
    // it is put back, because a failing QVERIFY returns at once and would leave 022 set for later
    // tests.
    const mode_t mascara = ::umask(022);
    const auto permisos = [](const QString &ruta) {
        struct stat estado;
        // The mask drops the file type bits: 0100600 becomes 0600. A failed stat gives -1, which
        // equals no mode.
        return ::stat(QFile::encodeName(ruta).constData(), &estado) == 0
            ? int(estado.st_mode & 07777)
            : -1;
    };
    const bool nuevo = guardarEnArchivoConversacion(archivo, linea);
    escribirArchivo(QStringLiteral("chat_de_antes.txt"), "OTRO|2024-03-05T09:00:00|antes\n");
    const bool anterior = guardarEnArchivoConversacion(QStringLiteral("chat_de_antes.txt"), linea);
    ::umask(mascara);
    QVERIFY(nuevo);
    QVERIFY(anterior);
    // Creation with the common 0666 would give 0644 under this umask, so 0600 shows that the file
    // was restricted on purpose.
    QCOMPARE(permisos(archivo), 0600);
    QCOMPARE(permisos(QStringLiteral("chat_de_antes.txt")), 0644);
#endif
}

void TestArchivoChat::escrituraQueFalla_data()
{
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<int>("caben"); // bytes the disk still takes

    const QByteArray entera = "OTRO|2024-03-05T09:00:00|antes\n";
    const QByteArray rota = "OTRO|2024-03-05T09:00:00|a medio";
    QTest::newRow("new file, nothing fits") << QByteArray() << 0;
    QTest::newRow("new file, half the line fits") << QByteArray() << int(linea.size() / 2);
    QTest::newRow("all but the line end fits") << entera << int(linea.size() - 1);
    // The one byte goes to the end of the torn line, and even that has to be taken back: the file
    // must end in "a medio" again.
    QTest::newRow("after a torn line, only its line end fits") << rota << 1;
    QTest::newRow("after a torn line, half the line fits") << rota << int(linea.size() / 2);
}

// A write that fails in the middle of the line leaves the file as it was, byte for byte.
void TestArchivoChat::escrituraQueFalla()
{
#ifndef Q_OS_UNIX
    QSKIP("the file size limit that stands for a full disk is a Unix one");
#endif
    QFETCH(QByteArray, antes);
    QFETCH(int, caben);
    // An empty `antes` stands for no file at all here, not for an empty one.
    const bool existia = !antes.isEmpty();
    if (existia)
        escribirArchivo(archivo, antes);
    bool guardado;
    {
        // The limit counts the whole file, hence the bytes already there plus those that still
        // fit: 32 + 1 = 33 for the torn line with room for its end. It ends with this block, so
        // the later append has room.
        const LimiteDeTamano limite(antes.size() + caben);
        QVERIFY(limite.isValid());
        guardado = guardarEnArchivoConversacion(archivo, linea);
    }
    QVERIFY(!guardado);
    QCOMPARE(leerArchivo(archivo), antes);
    // Once there is room again, the next line is stored whole, after what was there.
    QVERIFY(guardarEnArchivoConversacion(archivo, linea));
    // Only the torn rows end in "medio"; there the retry must add the missing line end before the
    // new line.
    QCOMPARE(leerArchivo(archivo),
        antes + (antes.endsWith("medio") ? finDeLinea : QByteArray()) + guardada);
}

void TestArchivoChat::noEsUnArchivo_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("link to a file elsewhere") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link to a device") << "link to device";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("device") << "device";
}

// Whatever stands in the file's place is neither read, nor written through, nor
// changed, and nothing waits on it.
void TestArchivoChat::noEsUnArchivo()
{
    QFETCH(QString, causa);
#ifdef Q_OS_WIN
    if (causa != u"directory")
        QSKIP(causa == u"fifo"       ? "Windows has no FIFOs in its folders"
                : causa == u"device" ? "Windows has no device files in its folders"
                                     : "QFile::link makes a shortcut file on Windows, not a link");
#endif
    // The link target lives in a directory of its own, so anything written through a link shows up
    // there.
    QTemporaryDir aparte;
    QVERIFY(aparte.isValid());
    const QString destino = aparte.filePath("bashrc");
    // Kept outside the Unix block because it is the one case that Windows runs too.
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(archivo));
    }
#ifdef Q_OS_UNIX
    else if (causa == u"link") {
        escribirArchivo(destino, "OTRO|2024-03-05T09:00:00|ajeno\n");
        QVERIFY(QFile::link(destino, archivo));
    } else if (causa == u"dangling") {
        QVERIFY(QFile::link(destino, archivo));
    } else if (causa == u"link to device") {
        // Reading this device has no end, so a reader that followed the link would hang.
        QVERIFY(QFile::link("/dev/zero", archivo));
    } else if (causa == u"fifo") {
        // Opening a FIFO in the ordinary way waits for the other end, so merely trying it could
        // block.
        QCOMPARE(::mkfifo(QFile::encodeName(archivo).constData(), 0600), 0);
    } else if (::mknod(QFile::encodeName(archivo).constData(), S_IFCHR | 0666, makedev(1, 3))
        != 0) {
        QSKIP("only root makes device files");
    }
#endif
    // Both places are recorded before the calls. In the rows without a target file, `destino` is
    // "nothing" and must stay so.
    const QString antes = entrada(archivo);
    const QString antesDestino = entrada(destino);

    QCOMPARE(leerArchivoConversacion(archivo), std::nullopt);
    QVERIFY(!guardarEnArchivoConversacion(archivo, linea));
    QCOMPARE(entrada(archivo), antes);
    QCOMPARE(entrada(destino), antesDestino);
    // Writing through the dangling link would create "bashrc", so the name may be listed only
    // where the test made it.
    QCOMPARE(QDir(aparte.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        causa == u"link" ? QStringList { "bashrc" } : QStringList());
}

void TestArchivoChat::formaDescompuesta_data()
{
    QTest::addColumn<QStringList>("presentes");
    QTest::addColumn<QString>("elegido");

    // The same visible name in two spellings: here í is the single character U+00ED, below it is i
    // followed by the combining accent U+0301. A file system that compares bytes sees two
    // different files.
    const QString compuesto = QString::fromUtf8("chat_luc\u00eda_x.txt");
    const QString descompuesto = QString::fromUtf8("chat_luci\u0301a_x.txt");
    QTest::newRow("neither: the composed form") << QStringList() << compuesto;
    QTest::newRow("composed only") << QStringList { compuesto } << compuesto;
    QTest::newRow("decomposed only: found") << QStringList { descompuesto } << descompuesto;
    QTest::newRow("both: the composed one") << QStringList { compuesto, descompuesto } << compuesto;
}

void TestArchivoChat::formaDescompuesta()
{
    QFETCH(QStringList, presentes);
    QFETCH(QString, elegido);
    for (const QString &nombre : presentes)
        escribirArchivo(nombre, "YO|2024-03-05T09:00:00|" + nombre.toUtf8() + '\n');
    // The question is put in the composed form in every row; what is on disk decides the answer.
    QCOMPARE(ubicarArchivoConversacion(QString::fromUtf8("chat_luc\u00eda_x.txt")), elegido);
    // A name without accents comes back unchanged, although no such file exists.
    QCOMPARE(ubicarArchivoConversacion("chat_aa_dd_bb_cc.txt"), "chat_aa_dd_bb_cc.txt");
}

QTEST_GUILESS_MAIN(TestArchivoChat)
#include "tst_archivochat.moc"
