// SPDX-License-Identifier: GPL-3.0-or-later
// The run's matching without a window: Like, Dislike, the match rule, undo, forgetting,
// and the decisions kept between runs.
#include "archivodecisiones.h"
#include "reloj.h"
#include "sesion.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The own user; Ana and Luz have liked the own user, Eva not; a second Ana last, who has.
QList<Usuario> perfiles(bool dioLikeEva = false, bool dioLikeLuz = true)
{
    return { { "Yo Mismo", "Informática", 22, false, {}, nullptr },
        { "Ana Ruiz", "Medicina", 21, true, {}, nullptr },
        { "Eva Sol", "Derecho", 20, dioLikeEva, {}, nullptr },
        { "Luz Mar", "Biología", 24, dioLikeLuz, {}, nullptr },
        { "Ana Ruiz", "Arquitectura", 23, true, {}, nullptr } };
}

// One letter per step from the profile shown: L(ike) or D(islike), each moving on to the
// next profile as the card does (back to the first after the last); U takes one back.
// The profiles a match was made with, in order.
QList<int> decidir(SesionDeMatches &sesion, const QString &pasos)
{
    QList<int> conMatch;
    for (const QChar paso : pasos) {
        if (paso == u'U') {
            sesion.deshacer();
            continue;
        }
        if (paso == u'L') {
            const int match = sesion.like();
            if (match >= 0)
                conMatch << match;
        } else {
            sesion.dislike();
        }
        sesion.siguiente();
        if (sesion.alFinal())
            sesion.volverAlPrincipio();
    }
    return conMatch;
}

QList<int> matchesDe(const SesionDeMatches &sesion)
{
    QList<int> indices;
    for (const Match &match : sesion.listaMatches()) {
        if (match.usuario1 != SesionDeMatches::indiceUsuarioPropio)
            return { -1 };
        indices << match.usuario2;
    }
    return indices;
}
}

class TestSesion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void decidir_data();
    void decidir();
    void deshacer_data();
    void deshacer();
    void seRecuperaAlVolver_data();
    void seRecuperaAlVolver();
    void matchesNuevosAlEmpezar();
    void alumnoQueYaNoEsta();
    void otroUsuarioPropio();
    void olvidar();
    void archivoIlegibleSeAparta_data();
    void archivoIlegibleSeAparta();
    void noSePuedeGuardar_data();
    void noSePuedeGuardar();
    void sinPerfilesNadaCambia();
    void dosProgramasALaVez_data();
    void dosProgramasALaVez();
    void matadoEnCualquierMomento();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ruta;
};

void TestSesion::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ruta = m_dir->filePath("datos/decisiones.json");
}

// From tst_likes.cpp, TestLikes::estados (the window keeps the boxes and the counter);
// the own user's rows as TestLikes::perfilPropioNoRegistra has them on the window.
void TestSesion::decidir_data()
{
    QTest::addColumn<bool>("dioLike");
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QList<int>>("likes");
    QTest::addColumn<QList<int>>("conMatch");
    // What the card says of the second profile after the steps.
    QTest::addColumn<QString>("estado");

    QTest::newRow("the own user: Like, though she says DioLike")
        << true << "L" << QList<int> {} << QList<int> {} << QString("");
    QTest::newRow("the own user: Dislike")
        << true << "D" << QList<int> {} << QList<int> {} << QString("");
    QTest::newRow("not liked, Like, no DioLike: liked")
        << false << "DL" << QList<int> { 1 } << QList<int> {} << QString("Ya le diste Like");
    QTest::newRow("not liked, Dislike: not liked")
        << false << "DD" << QList<int> {} << QList<int> {} << QString("");
    QTest::newRow("not liked, Like, DioLike: matched")
        << true << "DL" << QList<int> { 1 } << QList<int> { 1 } << QString("Es un match");
    QTest::newRow("liked, Like: liked twice")
        << false << "DLDL" << QList<int> { 1, 1 } << QList<int> {} << QString("Ya le diste Like");
    QTest::newRow("liked twice, Dislike: every like withdrawn")
        << false << "DLDLDD" << QList<int> {} << QList<int> {} << QString("");
    QTest::newRow("matched, Like: no second match")
        << true << "DLDL" << QList<int> { 1, 1 } << QList<int> { 1 } << QString("Es un match");
    QTest::newRow("matched, Dislike: the match stays")
        << true << "DLDD" << QList<int> {} << QList<int> { 1 } << QString("Es un match");
    QTest::newRow("matched, Dislike, Like: still one match")
        << true << "DLDDDL" << QList<int> { 1 } << QList<int> { 1 } << QString("Es un match");
}

void TestSesion::decidir()
{
    QFETCH(bool, dioLike);
    QFETCH(QString, pasos);
    QFETCH(QList<int>, likes);
    QFETCH(QList<int>, conMatch);
    SesionDeMatches sesion;
    sesion.empezar({ { "Yo Mismo", "A", 20, dioLike, {}, nullptr },
                       { "Ana Ruiz", "B", 21, dioLike, {}, nullptr } },
        m_ruta);
    QCOMPARE(::decidir(sesion, pasos), conMatch);
    QCOMPARE(sesion.listaLikes(), likes);
    QCOMPARE(matchesDe(sesion), conMatch);
    QCOMPARE(sesion.indiceMostrado(), pasos.size() % 2);
    QVERIFY(sesion.puedeDeshacer());
    QFETCH(QString, estado);
    QCOMPARE(SesionDeMatches::textoDelEstado(sesion.estadoDe(1)), estado);
    QCOMPARE(SesionDeMatches::textoDelEstado(sesion.estadoDe(0)), QStringLiteral("Tu perfil"));
}

// From tst_guardado.cpp, TestGuardado::deshacer (its rules; the keys, the menu and the
// card stay there).
void TestSesion::deshacer_data()
{
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<int>("veces");
    QTest::addColumn<int>("indice");
    QTest::addColumn<QList<int>>("likes");
    QTest::addColumn<QList<int>>("matches");
    QTest::addColumn<bool>("quedaAlgo");

    QTest::newRow("a Like") << "DDL" << 1 << 2 << QList<int> {} << QList<int> {} << true;
    QTest::newRow("a Like that made a match")
        << "DL" << 1 << 1 << QList<int> {} << QList<int> {} << true;
    QTest::newRow("a Dislike gives back every like it withdrew, in place")
        << "DLLDDDLD" << 1 << 2 << QList<int> { 1, 2, 1 } << QList<int> { 1 } << true;
    QTest::newRow("a Dislike of a match: the match was never withdrawn")
        << "DLDDDDD" << 1 << 1 << QList<int> { 1 } << QList<int> { 1 } << true;
    QTest::newRow("back over the end of the list")
        << "DDDDL" << 1 << 4 << QList<int> {} << QList<int> {} << true;
    QTest::newRow("the own user's card")
        << "D" << 1 << 0 << QList<int> {} << QList<int> {} << false;
    QTest::newRow("step by step to the start, and no further")
        << "DLLDL" << 7 << 0 << QList<int> {} << QList<int> {} << false;
    QTest::newRow("some of the way")
        << "DLLDDDL" << 3 << 4 << QList<int> { 1, 2 } << QList<int> { 1 } << true;
    QTest::newRow("nothing to undo") << "" << 1 << 0 << QList<int> {} << QList<int> {} << false;
}

void TestSesion::deshacer()
{
    QFETCH(QString, pasos);
    QFETCH(int, veces);
    QFETCH(int, indice);
    QFETCH(QList<int>, likes);
    QFETCH(QList<int>, matches);
    QFETCH(bool, quedaAlgo);
    {
        SesionDeMatches sesion;
        sesion.empezar(perfiles(), m_ruta);
        ::decidir(sesion, pasos);
        int deshechos = 0;
        for (int vez = 0; vez < veces; ++vez)
            deshechos += sesion.deshacer() ? 1 : 0;
        QCOMPARE(deshechos, std::min(veces, int(pasos.size())));
        QCOMPARE(sesion.indiceMostrado(), indice);
        QCOMPARE(sesion.listaLikes(), likes);
        QCOMPARE(matchesDe(sesion), matches);
        QCOMPARE(sesion.puedeDeshacer(), quedaAlgo);
    }
    // The file followed.
    SesionDeMatches despues;
    despues.empezar(perfiles(), m_ruta);
    QCOMPARE(despues.listaLikes(), likes);
    QCOMPARE(matchesDe(despues), matches);
}

// From tst_guardado.cpp, TestGuardado::seRecuperaAlVolver (the window keeps its counter).
void TestSesion::seRecuperaAlVolver_data()
{
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QList<int>>("likes");
    QTest::addColumn<QList<int>>("matches");
    // The card the next run starts at: the first profile neither liked nor matched, a
    // Dislike being kept nowhere.
    QTest::addColumn<int>("indice");

    QTest::newRow("nothing decided: the own profile") << "" << QList<int> {} << QList<int> {} << 0;
    QTest::newRow("only Dislikes: the own profile")
        << "DDDD" << QList<int> {} << QList<int> {} << 0;
    QTest::newRow("a like and a match; Luz disliked")
        << "DLLD" << QList<int> { 1, 2 } << QList<int> { 1 } << 3;
    QTest::newRow("matches in the order made, across cycles")
        << "DDDLLDL" << QList<int> { 3, 4, 1 } << QList<int> { 3, 4, 1 } << 2;
    QTest::newRow("the second Ana by her place, not her name")
        << "DDDDL" << QList<int> { 4 } << QList<int> { 4 } << 1;
    QTest::newRow("liked twice, then withdrawn; the match stays")
        << "DLDDDDLDDDDD" << QList<int> {} << QList<int> { 1 } << 2;
    QTest::newRow("every one decided: the own profile again")
        << "DLLLL" << QList<int> { 1, 2, 3, 4 } << QList<int> { 1, 3, 4 } << 0;
}

void TestSesion::seRecuperaAlVolver()
{
    QFETCH(QString, pasos);
    QFETCH(QList<int>, likes);
    QFETCH(QList<int>, matches);
    QFETCH(int, indice);
    {
        SesionDeMatches sesion;
        sesion.empezar(perfiles(), m_ruta);
        ::decidir(sesion, pasos);
    }
    SesionDeMatches sesion;
    const SesionDeMatches::Restauracion restauracion = sesion.empezar(perfiles(), m_ruta);
    QVERIFY(!restauracion.ilegible);
    QVERIFY(restauracion.matchesNuevos.isEmpty());
    QCOMPARE(sesion.listaLikes(), likes);
    QCOMPARE(matchesDe(sesion), matches);
    QCOMPARE(sesion.indiceMostrado(), indice);
    // Nothing to take back: the decisions were of another run.
    QVERIFY(!sesion.puedeDeshacer());
}

// From tst_guardado.cpp, TestGuardado::matchesNuevosAlEmpezar (which keeps the box).
void TestSesion::matchesNuevosAlEmpezar()
{
    {
        SesionDeMatches sesion;
        sesion.empezar(perfiles(false, false), m_ruta);
        QCOMPARE(::decidir(sesion, "DLLL"), QList<int> { 1 });
    }
    for (int vez = 0; vez < 2; ++vez) {
        SesionDeMatches sesion;
        const auto restauracion = sesion.empezar(perfiles(true, true), m_ruta);
        // Told once: the new matches are written down at once.
        QCOMPARE(restauracion.matchesNuevos, vez == 0 ? (QList<int> { 2, 3 }) : QList<int> {});
        QCOMPARE(matchesDe(sesion), (QList<int> { 1, 2, 3 }));
    }
}

// From tst_guardado.cpp, TestGuardado::alumnoQueYaNoEsta: a match with a student who left
// the profile file is kept, and comes back with her.
void TestSesion::alumnoQueYaNoEsta()
{
    {
        SesionDeMatches sesion;
        sesion.empezar(perfiles(), m_ruta);
        ::decidir(sesion, "DLDL"); // Ana, then Luz
    }
    const QList<Usuario> sinAna { perfiles().at(0), perfiles().at(2), perfiles().at(3) };
    {
        SesionDeMatches sesion;
        sesion.empezar(sinAna, m_ruta);
        QCOMPARE(matchesDe(sesion), QList<int> { 2 });
        QCOMPARE(sesion.listaLikes(), QList<int> { 2 });
        QCOMPARE(::decidir(sesion, "DL"), QList<int> {}); // Eva: a like, which writes the file
        const LecturaDecisiones guardadas = leerArchivoDecisiones(m_ruta);
        QVERIFY(guardadas.usuarios);
        QCOMPARE(guardadas.usuarios->first().matches,
            (QList<PerfilNombrado> { { "Ana Ruiz", 1 }, { "Luz Mar", 1 } }));
    }
    SesionDeMatches sesion;
    sesion.empezar(perfiles(), m_ruta);
    QCOMPARE(matchesDe(sesion), (QList<int> { 1, 3 }));
}

// From tst_guardado.cpp, TestGuardado::otroUsuarioPropio.
void TestSesion::otroUsuarioPropio()
{
    const DecisionesDeUsuario otras { "Otra Persona", { { "Ana Ruiz", 1 } },
        { { "Ana Ruiz", 1 } } };
    QVERIFY(escribirArchivoDecisiones(m_ruta, { otras }));
    SesionDeMatches sesion;
    sesion.empezar(perfiles(), m_ruta);
    QVERIFY(sesion.listaMatches().isEmpty());
    QVERIFY(sesion.listaLikes().isEmpty());
    ::decidir(sesion, "DDL"); // Eva
    const LecturaDecisiones guardadas = leerArchivoDecisiones(m_ruta);
    QVERIFY(guardadas.usuarios);
    QCOMPARE(*guardadas.usuarios,
        (QList<DecisionesDeUsuario> { otras, { "Yo Mismo", { { "Eva Sol", 1 } }, {} } }));
}

// From tst_guardado.cpp, TestGuardado::olvidar (its rules; the question box stays there).
void TestSesion::olvidar()
{
    const DecisionesDeUsuario otras { "Otra Persona", { { "Eva Sol", 1 } }, {} };
    QVERIFY(escribirArchivoDecisiones(m_ruta, { otras }));
    SesionDeMatches sesion;
    sesion.empezar(perfiles(), m_ruta);
    ::decidir(sesion, "DLLL");
    QCOMPARE(matchesDe(sesion), (QList<int> { 1, 3 }));
    sesion.olvidar();
    QVERIFY(sesion.listaLikes().isEmpty());
    QVERIFY(sesion.listaMatches().isEmpty());
    QVERIFY(!sesion.puedeDeshacer());
    QCOMPARE(sesion.indiceMostrado(), 4);
    // Only this own user's decisions go.
    QCOMPARE(leerArchivoDecisiones(m_ruta).usuarios, std::optional(QList { otras }));
}

// From tst_guardado.cpp, TestGuardado::archivoDanado (its rules; the box stays there).
void TestSesion::archivoIlegibleSeAparta_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<bool>("esCarpeta");
    QTest::addColumn<QString>("causa");
    const QString danado
        = QStringLiteral("No es un archivo de decisiones de Kerimba, o está dañado.");
    QTest::newRow("not JSON") << QByteArray("Yo Mismo,Ana Ruiz\n") << false << danado;
    QTest::newRow("a later format")
        << QByteArray(R"({"formato": 2, "usuarios": []})") << false << danado;
    QTest::newRow("empty") << QByteArray() << false << danado;
    QTest::newRow("a folder in its place")
        << QByteArray() << true << QStringLiteral("En su lugar hay una carpeta.");
}

void TestSesion::archivoIlegibleSeAparta()
{
    QFETCH(QByteArray, contenido);
    QFETCH(bool, esCarpeta);
    QFETCH(QString, causa);
    QVERIFY(QDir().mkpath(esCarpeta ? m_ruta : QFileInfo(m_ruta).path()));
    if (!esCarpeta) {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        archivo.write(contenido);
    }
    // The name it goes aside under bears the clock's date and time; a name taken gets a
    // number.
    Reloj::fijar(QDateTime(QDate(2025, 3, 4), QTime(9, 7, 41)));
    const auto soltar = qScopeGuard([] { Reloj::soltar(); });
    const QString esperado = m_ruta + QStringLiteral(".apartado-20250304-090741");
    QVERIFY(QDir().mkpath(esperado));

    SesionDeMatches sesion;
    const auto restauracion = sesion.empezar(perfiles(), m_ruta);
    QVERIFY(restauracion.ilegible);
    QCOMPARE(restauracion.causaLectura, causa);
    QCOMPARE(restauracion.apartadoComo, esperado + QStringLiteral("-2"));
    QCOMPARE(QFileInfo(restauracion.apartadoComo).isDir(), esCarpeta);
    QVERIFY(!QFileInfo::exists(m_ruta));
    // A fresh start, and the decisions kept again.
    ::decidir(sesion, "DL");
    QVERIFY(leerArchivoDecisiones(m_ruta).usuarios);
    QCOMPARE(matchesDe(sesion), QList<int> { 1 });
}

// The cause of a decisions file that cannot be written, said at every failure; what could
// not be written is kept and goes with the first decision that can be.
void TestSesion::noSePuedeGuardar_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("a file where the folder goes") << "archivo";
    QTest::newRow("a folder without write permission") << "permiso";
}

void TestSesion::noSePuedeGuardar()
{
    QFETCH(QString, caso);
    const QString carpeta = QFileInfo(m_ruta).path();
    QString causa;
    if (caso == u"archivo") {
        QFile archivo(carpeta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        causa = "En lugar de la carpeta " + carpeta + " hay un archivo.";
    } else {
        QVERIFY(QDir().mkpath(carpeta));
        QVERIFY(QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QFileInfo(carpeta).isWritable() || QFile(carpeta + "/x").open(QIODevice::WriteOnly))
            QSKIP("this user writes whatever the permissions (root)");
        causa = QStringLiteral("No hay permiso para usarlo.");
    }
    SesionDeMatches sesion;
    QSignalSpy fallos(&sesion, &SesionDeMatches::guardadoFallido);
    sesion.empezar(perfiles(), m_ruta);
    QSignalSpy recuperados(&sesion, &SesionDeMatches::guardadoRecuperado);
    ::decidir(sesion, "DDLL"); // two likes, the second a match
    QCOMPARE(fallos.size(), 2);
    for (const QList<QVariant> &fallo : std::as_const(fallos)) {
        QCOMPARE(fallo.at(0).toString(), m_ruta);
        QCOMPARE(fallo.at(1).toString(), causa);
    }
    QCOMPARE(sesion.listaLikes(), (QList<int> { 2, 3 }));
    QCOMPARE(matchesDe(sesion), QList<int> { 3 });
    QVERIFY(recuperados.isEmpty());

    if (caso == u"archivo")
        QVERIFY(QFile::remove(carpeta));
    QFile::setPermissions(
        carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::decidir(sesion, "D"); // withdraws nothing: what was kept goes alone
    QCOMPARE(recuperados.size(), 1);
    QCOMPARE(fallos.size(), 2);
    const QList<PerfilNombrado> likes { { "Eva Sol", 1 }, { "Luz Mar", 1 } };
    const QList<PerfilNombrado> matches { { "Luz Mar", 1 } };
    QCOMPARE(leerArchivoDecisiones(m_ruta).usuarios,
        std::optional(QList { DecisionesDeUsuario { "Yo Mismo", likes, matches } }));
}

void TestSesion::sinPerfilesNadaCambia()
{
    SesionDeMatches sesion;
    sesion.empezar({}, m_ruta);
    QVERIFY(sesion.alFinal());
    QCOMPARE(sesion.like(), -1);
    sesion.dislike();
    sesion.siguiente();
    QCOMPARE(sesion.indiceMostrado(), 0);
    QVERIFY(!sesion.puedeDeshacer());
    QVERIFY(!QFileInfo::exists(m_ruta));
}

namespace {
// The program that decides in a loop, beside this test.
QString decisor()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/decisor");
}

// The numbers n of the likes of "<etiqueta> n" among `likes`, in their order.
QList<int> numerosDe(const QList<PerfilNombrado> &likes, const QString &etiqueta)
{
    QList<int> numeros;
    for (const PerfilNombrado &like : likes) {
        if (like.nombre.startsWith(etiqueta + u' '))
            numeros << like.nombre.mid(etiqueta.size() + 1).toInt();
    }
    return numeros;
}

QList<int> unoA(int n)
{
    QList<int> numeros;
    for (int i = 1; i <= n; ++i)
        numeros << i;
    return numeros;
}
}

// Two programs deciding at once on the same data, the file written whole again and again
// by both: neither loses a decision of the other, for one own user or for two.
void TestSesion::dosProgramasALaVez_data()
{
    QTest::addColumn<QString>("otroPropio");
    QTest::newRow("two own users: neither entry erased") << "Beto";
    QTest::newRow("one own user: the likes of both kept") << "Ana";
}

void TestSesion::dosProgramasALaVez()
{
    QFETCH(QString, otroPropio);
    constexpr int porPrograma = 400;
    QProcess uno;
    QProcess otro;
    uno.start(decisor(), { m_ruta, "Ana", "uno", QString::number(porPrograma), "2000" });
    otro.start(decisor(), { m_ruta, otroPropio, "otro", QString::number(porPrograma), "2000" });
    for (QProcess *programa : { &uno, &otro }) {
        QVERIFY2(programa->waitForStarted(), qPrintable(programa->errorString()));
        QVERIFY(programa->waitForFinished(120000));
        QCOMPARE(programa->exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa->exitCode(), 0);
    }
    const LecturaDecisiones lectura = leerArchivoDecisiones(m_ruta);
    QVERIFY2(lectura.usuarios, qPrintable(lectura.causa));
    QList<PerfilNombrado> deAna;
    QList<PerfilNombrado> deOtro;
    for (const DecisionesDeUsuario &usuario : *lectura.usuarios) {
        QVERIFY(usuario.nombre == u"Ana" || usuario.nombre == otroPropio);
        (usuario.nombre == u"Ana" ? deAna : deOtro) = usuario.likes;
    }
    if (otroPropio == u"Ana")
        deOtro = deAna;
    QCOMPARE(numerosDe(deAna, "uno"), unoA(porPrograma));
    QCOMPARE(numerosDe(deOtro, "otro"), unoA(porPrograma));
    QCOMPARE(lectura.usuarios->size(), otroPropio == u"Ana" ? 1 : 2);
}

// A program killed at any moment, the file being written whole every few likes: every
// like written before the kill is there, in order, and nothing after one that is missing.
// Each run goes on with the files the one before left.
void TestSesion::matadoEnCualquierMomento()
{
    QList<int> escritos;
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
        QProcess programa;
        programa.start(
            decisor(), { m_ruta, "Ana", "v" + QString::number(vuelta), "100000", "1500" });
        QVERIFY2(programa.waitForStarted(), qPrintable(programa.errorString()));
        const int hasta = QRandomGenerator::global()->bounded(1, 300);
        int ultimo = 0;
        while (ultimo < hasta && programa.waitForReadyRead(30000)) {
            while (programa.canReadLine())
                ultimo = programa.readLine().trimmed().toInt();
        }
        programa.kill();
        QVERIFY(programa.waitForFinished(30000));
        escritos << ultimo;
    }
    const LecturaDecisiones lectura = leerArchivoDecisiones(m_ruta);
    QVERIFY2(lectura.usuarios, qPrintable(lectura.causa));
    QCOMPARE(lectura.usuarios->size(), 1);
    for (int vuelta = 0; vuelta < escritos.size(); ++vuelta) {
        const QList<int> numeros
            = numerosDe(lectura.usuarios->first().likes, "v" + QString::number(vuelta));
        QVERIFY2(numeros.size() >= escritos.at(vuelta),
            qPrintable(QStringLiteral("run %1: %2 of %3")
                           .arg(vuelta)
                           .arg(numeros.size())
                           .arg(escritos.at(vuelta))));
        QCOMPARE(numeros, unoA(int(numeros.size())));
    }
}

QTEST_GUILESS_MAIN(TestSesion)
#include "tst_sesion.moc"
