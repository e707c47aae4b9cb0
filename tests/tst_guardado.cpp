// SPDX-License-Identifier: GPL-3.0-or-later
// Decisions that last: likes and matches kept between runs in the decisions file, and
// taken back one by one with Deshacer.
#include "archivodecisiones.h"
#include "mainwindow.h"
#include "plazos.h"

#include "apoyo.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtTest>

namespace {
const QByteArray cabecera = cabeceraPerfiles + "\n";

// The own user; Ana and Luz have liked the own user, Eva not; a second Ana last, who has.
QByteArray perfiles(const QByteArray &dioLikeEva = "0", const QByteArray &dioLikeLuz = "1")
{
    return cabecera + "Yo Mismo,Informática,22,0,x,\n" + "Ana Ruiz,Medicina,21,1,x,\n"
        + "Eva Sol,Derecho,20," + dioLikeEva + ",x,\n" + "Luz Mar,Biología,24," + dioLikeLuz
        + ",x,\n" + "Ana Ruiz,Arquitectura,23,1,x,\n";
}

// One letter per step from the card on show: L(ike) or D(islike).
void decidir(const QWidget &ventana, const QString &pasos)
{
    for (const QChar paso : pasos)
        clic(ventana, paso == u'L' ? "botonLike" : "botonDislike");
}

QList<int> matchesDe(const MainWindow &ventana)
{
    QList<int> indices;
    for (const Match &match : ventana.listaMatches())
        indices << match.usuario2;
    return indices;
}

QString contador(const MainWindow &ventana)
{
    return boton(ventana, "btnVerMatches")->text();
}

// The window as the user starts it: shown, with what it has to say at start said.
void mostrar(MainWindow &ventana)
{
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::qWait(50);
}

std::optional<QList<DecisionesDeUsuario>> archivoDecisiones()
{
    return leerArchivoDecisiones(rutaArchivoDecisiones()).usuarios;
}
}

class TestGuardado : public PruebaAislada
{
    Q_OBJECT

private slots:
    void init();

    void lejosDeLaCarpetaDelUsuario();
    void seRecuperaAlVolver_data();
    void seRecuperaAlVolver();
    void matchesNuevosAlEmpezar_data();
    void matchesNuevosAlEmpezar();
    void archivoDanado_data();
    void archivoDanado();
    void noSePuedeGuardar();
    void olvidar_data();
    void olvidar();
    void deshacer_data();
    void deshacer();
    void leidosTrasLaVentana_data();
    void leidosTrasLaVentana();

private:
    QString rutaPerfiles() const { return m_dir->filePath("usuarios.csv"); }
};

void TestGuardado::init()
{
    PruebaAislada::init();
    escribirArchivo(rutaPerfiles(), perfiles());
}

void TestGuardado::lejosDeLaCarpetaDelUsuario()
{
    QVERIFY(QStandardPaths::isTestModeEnabled());
    const QString ruta = rutaArchivoDecisiones();
    QVERIFY2(
        ruta.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/'),
        qPrintable(ruta));
#ifndef Q_OS_WIN
    // Windows keeps Qt's test locations under the user's AppData, which the fixture empties.
    QVERIFY2(ruta.startsWith(m_casa->path() + u'/'), qPrintable(ruta));
#endif
    QVERIFY(ruta.endsWith(QStringLiteral("/decisiones.json")));
}

void TestGuardado::seRecuperaAlVolver_data()
{
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QList<int>>("likes");
    QTest::addColumn<QList<int>>("matches");
    // The card it starts at: the first profile neither liked nor matched (SesionDeMatches).
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("estado");
    // What the next five cards say, a Dislike on each.
    QTest::addColumn<QStringList>("vuelta");

    QTest::newRow("nothing decided")
        << "" << QList<int> {} << QList<int> {} << 0 << QStringLiteral("Tu perfil")
        << QStringList { "", "", "", "", "Tu perfil" };
    QTest::newRow("a like and a match; Luz disliked")
        << "DLLD" << QList<int> { 1, 2 } << QList<int> { 1 } << 3 << QString()
        << QStringList { "", "Tu perfil", "Es un match", "Ya le diste Like", "" };
}

void TestGuardado::seRecuperaAlVolver()
{
    QFETCH(QString, pasos);
    QFETCH(QList<int>, likes);
    QFETCH(QList<int>, matches);
    QFETCH(int, indice);
    QFETCH(QString, estado);
    QFETCH(QStringList, vuelta);
    {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        mostrar(ventana);
        decidir(ventana, pasos);
        QCOMPARE(ventana.listaLikes(), likes);
        QCOMPARE(matchesDe(ventana), matches);
    }

    RespondedorModales modales;
    MainWindow ventana(rutaPerfiles());
    QCOMPARE(ventana.listaLikes(), likes);
    QCOMPARE(matchesDe(ventana), matches);
    // Counted at once, before the window is even shown, and with no match box.
    QCOMPARE(contador(ventana), QStringLiteral("Ver Matches (%1)").arg(matches.size()));
    mostrar(ventana);
    QVERIFY(modales.cajas.isEmpty());
    QCOMPARE(ventana.indiceMostrado(), indice);
    QCOMPARE(
        textoDe(ventana, "labelNombre"), "Nombre: " + ventana.listaUsuarios().at(indice).nombre());
    QCOMPARE(textoDe(ventana, "labelEstado"), estado);
    // Nothing to take back: the decisions were of another run.
    QVERIFY(!accion(ventana, "accionDeshacer")->isEnabled());
    // The kept decisions come round on their cards.
    QStringList estados;
    for (int paso = 0; paso < 5; ++paso) {
        clic(ventana, "botonDislike");
        estados << textoDe(ventana, "labelEstado");
    }
    QCOMPARE(estados, vuelta);
}

void TestGuardado::matchesNuevosAlEmpezar_data()
{
    QTest::addColumn<QByteArray>("dioLikeEva");
    QTest::addColumn<QByteArray>("dioLikeLuz");
    QTest::addColumn<QList<int>>("matches");
    QTest::addColumn<QStringList>("textos");

    QTest::newRow("one liked back since")
        << QByteArray("1") << QByteArray("0") << QList<int> { 1, 2 }
        << QStringList { "¡Tienes un match con Eva Sol!" };
    QTest::newRow("two: one box naming both")
        << QByteArray("1") << QByteArray("1") << QList<int> { 1, 2, 3 }
        << QStringList { "¡Tienes matches nuevos con Eva Sol y Luz Mar!" };
    QTest::newRow("nobody") << QByteArray("0") << QByteArray("0") << QList<int> { 1 }
                            << QStringList {};
}

void TestGuardado::matchesNuevosAlEmpezar()
{
    QFETCH(QByteArray, dioLikeEva);
    QFETCH(QByteArray, dioLikeLuz);
    QFETCH(QList<int>, matches);
    QFETCH(QStringList, textos);
    escribirArchivo(rutaPerfiles(), perfiles("0", "0"));
    {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        decidir(ventana, "DLLL"); // Ana, a match; Eva and Luz, who had not liked the own user
        QCOMPARE(matchesDe(ventana), QList<int> { 1 });
    }
    escribirArchivo(rutaPerfiles(), perfiles(dioLikeEva, dioLikeLuz));
    for (int vez = 0; vez < 2; ++vez) {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        QVERIFY(modales.cajas.isEmpty()); // not before the window is there
        mostrar(ventana);
        QTRY_COMPARE(modales.textos(), vez == 0 ? textos : QStringList {});
        if (!modales.cajas.isEmpty()) {
            QCOMPARE(modales.cajas.first().titulo, QStringLiteral("¡Match!"));
            QCOMPARE(modales.cajas.first().padre, QStringLiteral("MainWindow"));
        }
        QCOMPARE(matchesDe(ventana), matches);
        QCOMPARE(contador(ventana), QStringLiteral("Ver Matches (%1)").arg(matches.size()));
    }
}

void TestGuardado::archivoDanado_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<bool>("esCarpeta");
    QTest::addColumn<bool>("ilegible");
    const QByteArray valido = escribirDecisiones({ { "Yo Mismo", { { "Ana Ruiz", 1 } }, {} } });
    QTest::newRow("not JSON") << QByteArray("Yo Mismo,Ana Ruiz\n") << false << false;
    QTest::newRow("cut short") << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo)")
                               << false << false;
    QTest::newRow("a later format")
        << QByteArray(R"({"formato": 2, "usuarios": []})") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("a folder in its place") << QByteArray() << true << false;
    QTest::newRow("a good file that cannot be read") << valido << false << true;
}

void TestGuardado::archivoDanado()
{
    QFETCH(QByteArray, contenido);
    QFETCH(bool, esCarpeta);
    QFETCH(bool, ilegible);
    const QString ruta = rutaArchivoDecisiones();
    const QString carpeta = QFileInfo(ruta).path();
    QVERIFY(QDir().mkpath(esCarpeta ? ruta : carpeta));
    if (!esCarpeta)
        escribirArchivo(ruta, contenido);
    if (ilegible) {
#ifdef Q_OS_WIN
        QSKIP("Windows cannot keep a file's owner from reading it through its attributes");
#endif
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
        QFile prueba(ruta);
        if (prueba.open(QIODevice::ReadOnly))
            QSKIP("this user reads the file whatever its permissions (root)");
    }

    for (int vez = 0; vez < 2; ++vez) {
        // The second start finds no file, the first run's window gone with its last write.
        if (vez == 1) {
            QVERIFY(QFile::remove(ruta));
            QVERIFY(QFile::remove(rutaDiarioDecisiones(ruta)));
        }
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        QVERIFY(ventana.listaLikes().isEmpty());
        mostrar(ventana);
        // Told once, and set aside, never deleted.
        const QStringList apartados
            = QDir(carpeta).entryList({ QStringLiteral("decisiones.json.apartado-*") },
                QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(apartados.size(), 1);
        const QString apartado = QDir(carpeta).filePath(apartados.first());
        if (vez == 0) {
            QTRY_COMPARE(modales.titulos(), QStringList { "Decisiones" });
            const QString texto = modales.textos().first();
            QVERIFY2(texto.contains(ruta) && texto.contains(apartado), qPrintable(texto));
        } else {
            QVERIFY(modales.cajas.isEmpty());
        }
        QCOMPARE(QFileInfo(apartado).isDir(), esCarpeta);
        if (ilegible)
            QFile::setPermissions(apartado, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!esCarpeta)
            QCOMPARE(leerArchivo(apartado), contenido);
        // A fresh start, and the decisions kept again.
        decidir(ventana, "DL");
        QVERIFY(archivoDecisiones());
        QCOMPARE(matchesDe(ventana), QList<int> { 1 });
        if (vez == 0)
            ventana.close();
    }
}

void TestGuardado::noSePuedeGuardar()
{
    // A file where the data folder should be: no folder, no file in it.
    const QString carpeta = QFileInfo(rutaArchivoDecisiones()).path();
    QVERIFY(QDir().mkpath(QFileInfo(carpeta).path()));
    escribirArchivo(carpeta, "no soy una carpeta");

    RespondedorModales modales;
    MainWindow ventana(rutaPerfiles());
    mostrar(ventana);
    decidir(ventana, "DDLL"); // two likes, the second a match: a box, then the status bar
    QCOMPARE(modales.titulos(), (QStringList { "Error", "¡Match!" }));
    QVERIFY(ventana.statusBar()->currentMessage().contains(
        "En lugar de la carpeta " + carpeta + " hay un archivo."));
    // The box's first line as ever, the cause on the second.
    const QStringList lineas = modales.textos().first().split(u'\n');
    QCOMPARE(lineas.size(), 2);
    QCOMPARE(lineas.first(),
        "No se pudieron guardar tus decisiones en el archivo: " + rutaArchivoDecisiones());
    QCOMPARE(lineas.last(), "En lugar de la carpeta " + carpeta + " hay un archivo.");
    QCOMPARE(ventana.listaLikes(), (QList<int> { 2, 3 }));
    QCOMPARE(leerArchivo(carpeta), QByteArray("no soy una carpeta"));
}

void TestGuardado::olvidar_data()
{
    QTest::addColumn<bool>("confirmado");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestGuardado::olvidar()
{
    QFETCH(bool, confirmado);
    const DecisionesDeUsuario otras { "Otra Persona", { { "Eva Sol", 1 } }, {} };
    QVERIFY(QDir().mkpath(QFileInfo(rutaArchivoDecisiones()).path()));
    escribirArchivo(rutaArchivoDecisiones(), escribirDecisiones({ otras }));
    const QString conversacion = QStringLiteral("chat_yo_mismo_ana_ruiz.txt");
    escribirArchivo(conversacion, "YO|2024-03-05T09:07:41|hola\n");

    {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        mostrar(ventana);
        decidir(ventana, "DLLL");
        modales.cajas.clear();
        modales.respuesta = confirmado ? QMessageBox::Yes : QMessageBox::No;
        accion(ventana, "accionOlvidar")->trigger();
        QCOMPARE(modales.titulos(), QStringList { "Olvidar mis decisiones" });
        QVERIFY(modales.textos().first().contains(QStringLiteral("conversaciones")));
        QCOMPARE(ventana.listaLikes(), confirmado ? QList<int>() : (QList<int> { 1, 2, 3 }));
        QCOMPARE(matchesDe(ventana), confirmado ? QList<int>() : (QList<int> { 1, 3 }));
        QCOMPARE(contador(ventana), confirmado ? "Ver Matches (0)" : "Ver Matches (2)");
        QCOMPARE(accion(ventana, "accionDeshacer")->isEnabled(), !confirmado);
        QCOMPARE(ventana.indiceMostrado(), 4);
    }
    RespondedorModales modales;
    MainWindow ventana(rutaPerfiles());
    QCOMPARE(matchesDe(ventana), confirmado ? QList<int>() : (QList<int> { 1, 3 }));
    QCOMPARE(leerArchivo(conversacion), QByteArray("YO|2024-03-05T09:07:41|hola\n"));
    // Only this own user's decisions go.
    const auto guardadas = archivoDecisiones();
    QVERIFY(guardadas);
    QCOMPARE(guardadas->first(), otras);
    QCOMPARE(guardadas->size(), confirmado ? 1 : 2);
}

void TestGuardado::deshacer_data()
{
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<int>("veces");
    QTest::addColumn<bool>("conTeclas"); // Ctrl+Z, or Editar, Deshacer
    QTest::addColumn<int>("indice");
    QTest::addColumn<QList<int>>("likes");
    QTest::addColumn<QList<int>>("matches");
    QTest::addColumn<bool>("quedaAlgo");

    QTest::newRow("a Like that made a match")
        << "DL" << 1 << false << 1 << QList<int> {} << QList<int> {} << true;
    QTest::newRow("a Dislike gives back every like it withdrew, in place")
        << "DLLDD"
           "DLD"
        << 1 << true << 2 << QList<int> { 1, 2, 1 } << QList<int> { 1 } << true;
    QTest::newRow("back over the end-of-list box")
        << "DDDDL" << 1 << false << 4 << QList<int> {} << QList<int> {} << true;
    QTest::newRow("step by step to the start, and no further")
        << "DLLDL" << 7 << true << 0 << QList<int> {} << QList<int> {} << false;
    QTest::newRow("nothing to undo")
        << "" << 1 << true << 0 << QList<int> {} << QList<int> {} << false;
}

void TestGuardado::deshacer()
{
    QFETCH(QString, pasos);
    QFETCH(int, veces);
    QFETCH(bool, conTeclas);
    QFETCH(int, indice);
    QFETCH(QList<int>, likes);
    QFETCH(QList<int>, matches);
    QFETCH(bool, quedaAlgo);
    const QString conversacion = QStringLiteral("chat_yo_mismo_ana_ruiz.txt");
    escribirArchivo(conversacion, "YO|2024-03-05T09:07:41|hola\n");
    {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        mostrar(ventana);
        ventana.activateWindow(); // for Ctrl+Z
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        QAction *deshacer = accion(ventana, "accionDeshacer");
        QVERIFY(!deshacer->isEnabled());
        decidir(ventana, pasos);
        ventana.activateWindow(); // again, after the boxes
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        const qsizetype cajas = modales.cajas.size();
        for (int vez = 0; vez < veces; ++vez) {
            if (conTeclas)
                QTest::keyClick(&ventana, Qt::Key_Z, Qt::ControlModifier);
            else
                deshacer->trigger();
        }
        QCOMPARE(modales.cajas.size(), cajas); // no box on the way back
        QCOMPARE(ventana.indiceMostrado(), indice);
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(),
            "Nombre: " + ventana.listaUsuarios().at(indice).nombre());
        QCOMPARE(ventana.listaLikes(), likes);
        QCOMPARE(matchesDe(ventana), matches);
        QCOMPARE(contador(ventana), QStringLiteral("Ver Matches (%1)").arg(matches.size()));
        QCOMPARE(deshacer->isEnabled(), quedaAlgo);
    }
    // The file followed.
    RespondedorModales modales;
    MainWindow ventana(rutaPerfiles());
    QCOMPARE(ventana.listaLikes(), likes);
    QCOMPARE(matchesDe(ventana), matches);
    QCOMPARE(leerArchivo(conversacion), QByteArray("YO|2024-03-05T09:07:41|hola\n"));
}

void TestGuardado::leidosTrasLaVentana_data()
{
    QTest::addColumn<bool>("decidirAntes");

    QTest::newRow("read on the worker") << false;
    QTest::newRow("a decision before it is read") << true;
}

// A long profile file shows its first rows at once; the rest, the decisions of earlier runs
// and the matches they make come once it is read, and always before the next decision.
void TestGuardado::leidosTrasLaVentana()
{
    QFETCH(bool, decidirAntes);
    escribirArchivo(rutaPerfiles(), perfiles("0", "0"));
    {
        RespondedorModales modales;
        MainWindow ventana(rutaPerfiles());
        decidir(ventana, "DLLL"); // Ana, a match; Eva and Luz liked
    }
    escribirArchivo(rutaPerfiles(), perfiles("1", "0")); // Eva has liked the own user since

    struct Plazos
    {
        Plazos()
        {
            PlazosDeArranque cortos;
            cortos.perfilesAntesDeLaVentana = 2;
            PlazosDeArranque::fijar(cortos);
        }
        ~Plazos() { PlazosDeArranque::fijar(PlazosDeArranque()); }
    } plazos;
    RespondedorModales modales;
    MainWindow ventana(rutaPerfiles());
    QCOMPARE(ventana.listaUsuarios().size(), 2);
    QCOMPARE(contador(ventana), QStringLiteral("Ver Matches (0)"));
    QCOMPARE(ventana.indiceMostrado(), 0);
    if (decidirAntes) {
        // On the own card: the whole file is read first, the run starts on the first card not
        // decided on, and the Dislike is not given to a student the user has not seen.
        decidir(ventana, "D");
        QCOMPARE(ventana.listaUsuarios().size(), 5);
        QCOMPARE(ventana.indiceMostrado(), 4);
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Ana Ruiz"));
        QCOMPARE(
            etiqueta(ventana, "labelCarrera")->text(), QStringLiteral("Carrera: Arquitectura"));
    }
    mostrar(ventana);
    QTRY_COMPARE(ventana.listaUsuarios().size(), 5);
    QCOMPARE(ventana.listaUsuarios().at(4).carrera(), QStringLiteral("Arquitectura"));
    QTRY_COMPARE(modales.textos(), QStringList { "¡Tienes un match con Eva Sol!" });
    QCOMPARE(matchesDe(ventana), (QList<int> { 1, 2 }));
    QCOMPARE(ventana.listaLikes(), (QList<int> { 1, 2, 3 }));
    QCOMPARE(contador(ventana), QStringLiteral("Ver Matches (2)"));
    QCOMPARE(ventana.indiceMostrado(), 4);
    QCOMPARE(etiqueta(ventana, "labelCarrera")->text(), QStringLiteral("Carrera: Arquitectura"));
    // Kept as the whole file names them.
    QCOMPARE(archivoDecisiones()->first().matches.size(), 2);
}

QTEST_MAIN(TestGuardado)
#include "tst_guardado.moc"
