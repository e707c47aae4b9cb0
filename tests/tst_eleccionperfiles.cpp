// SPDX-License-Identifier: GPL-3.0-or-later
#include "eleccionperfiles.h"
#include "mainwindow.h"
#include "programa.h"

#include "apoyo.h"
#include "datosdeprueba.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Checks which profile file a start uses: a path on the command line wins, then the remembered
// file, and an empty result stands for the sample. A data table feeds these cases to the free
// function perfilesDelArranque, while other tests cover storing and forgetting the remembered path
// and running the real executable with Qt options. The last test drives the same choice through
// the window's actions, where each change replaces the main window, so it waits for the old one to
// be destroyed before looking at the new one.
class TestEleccionPerfiles : public PruebaAislada
{
    Q_OBJECT

private slots:
    void perfilesDelArranque_data();
    void perfilesDelArranque();
    void recordarYOlvidar();
    void opcionesDeQtEnLaLineaDeOrdenes();
    void abrirPerfilesEmpiezaDeNuevo();

private:
    QString perfilesDe(const char *nombre, const QByteArray &filas);
};

// Adds the header line itself; filas must end each row with its own newline.
QString TestEleccionPerfiles::perfilesDe(const char *nombre, const QByteArray &filas)
{
    const QString ruta = m_dir->filePath(QString::fromLatin1(nombre));
    escribirArchivo(ruta, cabeceraPerfiles + "\n" + filas);
    return ruta;
}

void TestEleccionPerfiles::perfilesDelArranque_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("recordados");
    QTest::addColumn<QString>("esperados"); // relative ones under the working directory

    QTest::newRow("nothing: the sample") << QStringList { "kerimba" } << ""
                                         << "";
    QTest::newRow("remembered") << QStringList { "kerimba" } << "/u/mios.csv"
                                << "/u/mios.csv";
    QTest::newRow("a path") << QStringList { "kerimba", "/u/uni.csv" } << ""
                            << "/u/uni.csv";
    QTest::newRow("a path beats the remembered")
        << QStringList { "kerimba", "/u/uni.csv" } << "/u/mios.csv"
        << "/u/uni.csv";
    // The expected path has no "..", so the result must be cleaned as well as made absolute: from
    // /tmp/t this gives /tmp/t/uni.csv.
    QTest::newRow("relative to the working directory")
        << QStringList { "kerimba", "datos/../uni.csv" } << ""
        << "uni.csv";
    QTest::newRow("a name that starts like an option, after --")
        << QStringList { "kerimba", "--", "-uni.csv" } << ""
        << "-uni.csv";
    QTest::newRow("accents and blanks")
        << QStringList { "kerimba", "/u/Perfiles de Año 1.csv" } << ""
        << "/u/Perfiles de Año 1.csv";
}

void TestEleccionPerfiles::perfilesDelArranque()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, recordados);
    QFETCH(QString, esperados);
    // Called for empty values too, which forgets whatever an earlier row stored.
    recordarPerfiles(recordados);
    // An empty value must stay empty, since making it absolute would turn it into the working
    // directory.
    if (!esperados.isEmpty() && !esperados.startsWith(u'/'))
        esperados = QDir::current().absoluteFilePath(esperados);
#ifdef Q_OS_WIN
    // There a path from the root is on the working directory's drive.
    else if (esperados.startsWith(u'/'))
        esperados.prepend(QDir::currentPath().left(2));
#endif
    // The :: is needed because this test method has the same name and would hide the free
    // function.
    QCOMPARE(::perfilesDelArranque(argumentos), esperados);
}

void TestEleccionPerfiles::recordarYOlvidar()
{
    QCOMPARE(perfilesRecordados(), QString());
    recordarPerfiles(QStringLiteral("mios.csv"));
    // Stored as an absolute path, so a later start from another folder still finds the file.
    QCOMPARE(perfilesRecordados(), QDir::current().absoluteFilePath(QStringLiteral("mios.csv")));
    // In the program's config folder (a test folder of the temporary home here).
    const QString ajustes
        = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
              .filePath(QStringLiteral("kerimba.conf"));
    QVERIFY(QFileInfo(ajustes).isFile());
    // Reading the file itself shows the path reached the disk and not just memory.
    QVERIFY(leerArchivo(ajustes).contains("mios.csv"));
    recordarPerfiles(QString());
    QCOMPARE(perfilesRecordados(), QString());
}

// Qt takes its own options before the program reads the rest.
void TestEleccionPerfiles::opcionesDeQtEnLaLineaDeOrdenes()
{
    QProcess programa;
    programa.start(QStringLiteral(KERIMBA_PROGRAMA),
        { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help") });
    QVERIFY(programa.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programa.exitCode(), 0);
    const QString ayuda = QString::fromUtf8(programa.readAllStandardOutput());
    QVERIFY2(ayuda.contains(QStringLiteral("[perfiles.csv]")), qPrintable(ayuda));
    QVERIFY(!ayuda.contains(QStringLiteral("platform")));
}

// "Abrir perfiles…" starts the program over on the chosen file, remembered for the next
// start; "Usar los perfiles de ejemplo" goes back to the sample.
void TestEleccionPerfiles::abrirPerfilesEmpiezaDeNuevo()
{
    // Two rows here against one in otros, so the user count tells which file is loaded.
    const QString primeros = perfilesDe("primeros.csv", "Ana,Med,21,1,x,\nEva,Der,22,0,y,\n");
    const QString otros = perfilesDe("otros.csv", "Luz,Arq,20,0,z,\n");

    RespondedorModales modales;
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        auto *archivos = qobject_cast<QFileDialog *>(dialogo);
        // On failure this returns from the lambda only; the test itself goes on.
        QVERIFY(archivos);
        archivos->selectFile(otros);
        // QFileDialog::accept is protected, so it is called by name as a slot.
        QVERIFY(QMetaObject::invokeMethod(archivos, "accept"));
    };
    Programa programa(primeros);
    programa.mostrar();
    // Turns null once the window is destroyed, which the waits below rely on.
    QPointer<MainWindow> anterior = programa.ventana();
    QVERIFY(QTest::qWaitForWindowExposed(anterior));
    QCOMPARE(anterior->listaUsuarios().size(), 2);

    accion(*anterior, "accionAbrirPerfiles")->trigger();
    QTRY_VERIFY(anterior.isNull());
    MainWindow *nueva = programa.ventana();
    QVERIFY(nueva->isVisible());
    QCOMPARE(nueva->listaUsuarios().size(), 1);
    QCOMPARE(nueva->listaUsuarios().first().nombre(), QStringLiteral("Luz"));
    QCOMPARE(perfilesRecordados(), otros);
    QCOMPARE(::perfilesDelArranque({ QStringLiteral("kerimba") }), otros);

    // Follows the second window now, to see it replaced in turn.
    anterior = nueva;
    accion(*nueva, "accionPerfilesDeEjemplo")->trigger();
    QTRY_VERIFY(anterior.isNull());
    QCOMPARE(perfilesRecordados(), QString());
    QCOMPARE(::perfilesDelArranque({ QStringLiteral("kerimba") }), QString());
    // A window built without a path supplies the sample's user count, so no number is fixed here.
    MainWindow muestra;
    QCOMPARE(programa.ventana()->listaUsuarios().size(), muestra.listaUsuarios().size());
    QCOMPARE(modales.textos(), QStringList {});
    programa.ventana()->close();
}

QTEST_MAIN(TestEleccionPerfiles)
#include "tst_eleccionperfiles.moc"
