// SPDX-License-Identifier: GPL-3.0-or-later
#include "carpetaprivada.h"

#include "apoyo.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// The permission bits of what stands at `ruta`, -1 when nothing does.
int modo(const QString &ruta)
{
    struct stat estado;
    if (::lstat(QFile::encodeName(ruta).constData(), &estado) != 0)
        return -1;
    return int(estado.st_mode & 07777);
}

// The usual umask while it lives, whatever the one the tests were started with.
class MascaraUsual
{
public:
    MascaraUsual()
        : m_antes(::umask(022))
    { }
    ~MascaraUsual() { ::umask(m_antes); }

private:
    mode_t m_antes;
};
#endif
}

class TestCarpetaPrivada : public PruebaAislada
{
    Q_OBJECT

private slots:
    void crear_data();
    void crear();
};

void TestCarpetaPrivada::crear_data()
{
    QTest::addColumn<QString>("antes"); // what stands at "datos/kerimba" first
    QTest::addColumn<bool>("creada");
    QTest::addColumn<int>("modoDatos"); // of "datos" afterwards, -1: nothing there
    QTest::addColumn<int>("modoCarpeta"); // of "datos/kerimba" afterwards
    QTest::newRow("missing, and the folder above it too") << "nothing" << true << 0700 << 0700;
    QTest::newRow("missing, the folder above it there") << "above" << true << 0755 << 0700;
    QTest::newRow("there already, readable by all: left as it is")
        << "folder" << true << 0755 << 0755;
    QTest::newRow("a file in its place") << "file" << false << 0755 << 0644;
    QTest::newRow("a file in place of the folder above") << "file above" << false << 0644 << -1;
}

// A data folder made by the program is the user's alone, under the usual umask; one
// that is there is used as it is. Windows has no permission bits, but makes or refuses
// the folder alike.
void TestCarpetaPrivada::crear()
{
    QFETCH(QString, antes);
    QFETCH(bool, creada);
    QFETCH(int, modoDatos);
    QFETCH(int, modoCarpeta);
#ifdef Q_OS_UNIX
    const MascaraUsual mascara;
#endif
    const QString datos = m_dir->filePath("datos");
    const QString carpeta = datos + QStringLiteral("/kerimba");
    if (antes == u"file above") {
        escribirArchivo(datos, "x");
    } else if (antes != u"nothing") {
        QVERIFY(QDir().mkdir(datos));
        if (antes == u"folder")
            QVERIFY(QDir().mkdir(carpeta));
        else if (antes == u"file")
            escribirArchivo(carpeta, "x");
    }
    QCOMPARE(crearCarpetaPrivada(carpeta), creada);
#ifdef Q_OS_UNIX
    QCOMPARE(modo(datos), modoDatos);
    QCOMPARE(modo(carpeta), modoCarpeta);
#else
    // Windows keeps no permission bits: whether the folder is there is what can be seen.
    Q_UNUSED(modoDatos);
    Q_UNUSED(modoCarpeta);
    QCOMPARE(QFileInfo(carpeta).isDir(), creada || antes == u"folder");
#endif
}

QTEST_GUILESS_MAIN(TestCarpetaPrivada)
#include "tst_carpetaprivada.moc"
