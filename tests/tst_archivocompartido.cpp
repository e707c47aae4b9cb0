// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivocompartido.h"

#include "apoyo.h"
#include "archivochat.h"

#include <QtTest>

namespace {
// Checks the files two users share through a folder, one written by each side: their names, how
// entries of the folder are classified, how both files merge into one conversation, and how a
// message is stored locally and in the shared file. The helpers build messages from short strings
// and turn results back into short strings, so that expected orders can be read in the rows. The
// merge tests work on lists in memory, while the storing and catching-up tests write real files
// under relative names.
const QString lucia = QStringLiteral("lucía_fernández");
const QString ana = QStringLiteral("ana_ruiz");
// Message times are given as seconds after this moment, so rows hold small offsets instead of
// dates.
const QDateTime base(QDate(2024, 5, 1), QTime(10, 0));

MensajeGuardado guardado(bool esPropio, int segundos, const QString &texto)
{
    return { esPropio, base.addSecs(segundos), texto };
}

// "L+5:hola" is a message Lucía wrote 5 s after ten, "A+5:hola" one of Ana's.
QList<MensajeCompartido> escritos(const QStringList &cuales)
{
    QList<MensajeCompartido> lista;
    for (const QString &cual : cuales) {
        // Anything that does not start with L counts as Ana's, so a mistyped row is not reported.
        const QString escritor = cual.startsWith(u'L') ? lucia : ana;
        // For "A+3630:sí" the part before the first colon is "A+3630"; mid(2) drops the letter and
        // the sign, leaving 3630.
        const int segundos = cual.section(u':', 0, 0).mid(2).toInt();
        // The text is everything after the first colon, so it may contain colons itself. The own
        // flag stays false for both writers; these tests tell messages apart by `escritor`.
        lista.append({ guardado(false, segundos, cual.section(u':', 1)), escritor });
    }
    return lista;
}

// Gives one string per message, writer's letter and then text, as in "Lhola". Times are left out,
// so comparisons see order, writer and text.
QStringList textos(const QList<MensajeCompartido> &mensajes)
{
    QStringList lista;
    for (const MensajeCompartido &mensaje : mensajes)
        lista << (mensaje.escritor == lucia ? u'L' : u'A') + mensaje.mensaje.texto;
    return lista;
}

// Builds file contents with the program's own line writer, so the tests do not repeat the format.
// The results can be joined with + to make longer files.
QByteArray lineas(const QList<MensajeGuardado> &mensajes)
{
    QByteArray bytes;
    for (const MensajeGuardado &mensaje : mensajes)
        bytes += lineaConversacion(mensaje.esPropio, mensaje.hora, mensaje.texto).toUtf8();
    return bytes;
}
} // namespace

class TestArchivoCompartido : public PruebaAislada
{
    Q_OBJECT

private slots:
    void nombres_data();
    void nombres();
    void clasificar_data();
    void clasificar();
    void comoMensajesDeCadaUno();
    void mezcla_data();
    void mezcla();
    void guardarEnAmbos();
    void ponerAlDia_data();
    void ponerAlDia();
};

void TestArchivoCompartido::nombres_data()
{
    QTest::addColumn<QString>("propia");
    QTest::addColumn<QString>("otra");
    // The exact name expected for the own file, or empty where the row checks just the general
    // rules.
    QTest::addColumn<QString>("delPropio");

    // The two keys are put in order, ana_ruiz first, whoever asks. The key after the dot tells
    // whose file it is.
    QTest::newRow("the pair's name with the writer's key")
        << lucia << ana << QStringLiteral("chat_ana_ruiz_lucía_fernández.lucía_fernández.txt");
    QTest::newRow("whichever is the own user")
        << ana << lucia << QStringLiteral("chat_ana_ruiz_lucía_fernández.ana_ruiz.txt");
    // Each key has 200 characters but 400 bytes in UTF-8, so the plain name would go far beyond
    // the 255 bytes checked below.
    QTest::newRow("too long for a file system")
        << QString(200, u'é') << QString(200, u'ñ') << QString();
}

void TestArchivoCompartido::nombres()
{
    QFETCH(QString, propia);
    QFETCH(QString, otra);
    QFETCH(QString, delPropio);
    const QString propio = nombreArchivoCompartido(propia, otra, propia);
    const QString delOtro = nombreArchivoCompartido(propia, otra, otra);
    if (!delPropio.isEmpty())
        QCOMPARE(propio, delPropio);
    // Both sides name both files alike, the two files apart, each fit for Linux and Windows.
    QCOMPARE(nombreArchivoCompartido(otra, propia, propia), propio);
    // If both writers got the same name, each side would write into the other's file.
    QVERIFY(propio != delOtro);
    QVERIFY(propio != nombreArchivoConversacion(propia, otra));
    for (const QString &nombre : { propio, delOtro }) {
        // The limit counts UTF-8 bytes, not characters, hence toUtf8() before size().
        QVERIFY2(nombre.toUtf8().size() <= 255, qPrintable(nombre));
        QVERIFY(nombre.endsWith(QStringLiteral(".txt")));
        // A name that claveNombre changed would not be the one both sides agree on.
        QCOMPARE(claveNombre(nombre), nombre);
    }
}

void TestArchivoCompartido::clasificar_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<ArchivoEnCarpeta>("clase");

    const QString propio = nombreArchivoCompartido(lucia, ana, lucia);
    const QString delOtro = nombreArchivoCompartido(lucia, ana, ana);
    QTest::newRow("own") << propio << ArchivoEnCarpeta::Propio;
    QTest::newRow("the other's") << delOtro << ArchivoEnCarpeta::DelOtro;
    // The temporary contains the other's full file name, so finding that name inside an entry is
    // not enough to call it the other's file.
    QTest::newRow("syncthing temporary") << QStringLiteral(".syncthing.") + delOtro
            + QStringLiteral(".tmp") << ArchivoEnCarpeta::DelMotor;
    QTest::newRow("syncthing temporary, Windows") << QStringLiteral("~syncthing~") + delOtro
            + QStringLiteral(".tmp") << ArchivoEnCarpeta::DelMotor;
    // Still ends in ".txt" and starts like the other's file, yet must not be read as it. The copy
    // is needed because replace() changes the string in place.
    QTest::newRow("conflict copy") << QString(delOtro).replace(
        QStringLiteral(".txt"), QStringLiteral(".sync-conflict-20240501-100000-ABCDEFG.txt"))
                                   << ArchivoEnCarpeta::DelMotor;
    QTest::newRow("marker") << QStringLiteral(".stfolder") << ArchivoEnCarpeta::DelMotor;
    QTest::newRow("versions") << QStringLiteral(".stversions") << ArchivoEnCarpeta::DelMotor;
    QTest::newRow("the pair's local name")
        << nombreArchivoConversacion(lucia, ana) << ArchivoEnCarpeta::Ajeno;
    // The right pair is not enough: the writer must be one of its two members.
    QTest::newRow("a third writer")
        << nombreArchivoCompartido(lucia, ana, QStringLiteral("mateo_rojas"))
        << ArchivoEnCarpeta::Ajeno;
    QTest::newRow("another pair") << nombreArchivoCompartido(
        lucia, QStringLiteral("mateo_rojas"), QStringLiteral("mateo_rojas"))
                                  << ArchivoEnCarpeta::Ajeno;
}

void TestArchivoCompartido::clasificar()
{
    QFETCH(QString, nombre);
    QFETCH(ArchivoEnCarpeta, clase);
    QCOMPARE(clasificarArchivoCompartido(nombre, lucia, ana), clase);
}

// The own file's "YO" are ours and its prepared "OTRO" the other's; the other's file gives
// its "YO" only, as the other's.
void TestArchivoCompartido::comoMensajesDeCadaUno()
{
    const QList<MensajeGuardado> archivo { guardado(true, 0, QStringLiteral("yo")),
        guardado(false, 1, QStringLiteral("otro")) };
    const QList<MensajeCompartido> propios = mensajesPropios(archivo, lucia, ana);
    // The message with a false flag is credited to Ana although it stands in Lucía's file.
    QCOMPARE(textos(propios), QStringList({ QStringLiteral("Lyo"), QStringLiteral("Aotro") }));
    const QList<MensajeCompartido> delOtro = mensajesDelOtro(archivo, ana);
    // Comparing the whole list first also makes sure that first() below has an element.
    QCOMPARE(textos(delOtro), QStringList { QStringLiteral("Ayo") });
    // The flag is true in Ana's file, seen from her side, and has to be turned round for the
    // reader.
    QVERIFY(!delOtro.first().mensaje.esPropio);
}

void TestArchivoCompartido::mezcla_data()
{
    QTest::addColumn<QStringList>("deLucia");
    QTest::addColumn<QStringList>("deAna");
    QTest::addColumn<QStringList>("conversacion");

    QTest::newRow("by time stamp")
        << QStringList { "L+0:a", "L+20:c" } << QStringList { "A+10:b", "A+30:d" }
        << QStringList { "La", "Ab", "Lc", "Ad" };
    // With equal stamps the key decides: "ana_ruiz" sorts before "lucía_fernández", so both sides
    // reach the same order without exchanging anything.
    QTest::newRow("equal stamps: by writer's key") << QStringList { "L+5:l1",
        "L+5:l2" } << QStringList { "A+5:a1" } << QStringList { "Aa1", "Ll1", "Ll2" };
    // Ana's stamp of 3630 s is 30 s plus the hour her clock is ahead. The stamp is not corrected,
    // so her answer goes after the message at 60.
    QTest::newRow("the other's clock an hour ahead")
        << QStringList { "L+0:hola", "L+60:¿estás?" } << QStringList { "A+3630:sí" }
        << QStringList { "Lhola", "L¿estás?", "Así" };
    QTest::newRow("one side empty")
        << QStringList { "L+0:a" } << QStringList() << QStringList { "La" };
    // x must stay before y as Lucía wrote them, and y at 10 comes before z at 20. That leaves x,
    // y, z, even though x is stamped 50.
    QTest::newRow("a writer's own order kept when its clock went back") << QStringList { "L+50:x",
        "L+10:y" } << QStringList { "A+20:z" } << QStringList { "Lx", "Ly", "Az" };
}

// Both sides see one conversation, and a message put where it arrives lands where the whole
// merge puts it.
void TestArchivoCompartido::mezcla()
{
    QFETCH(QStringList, deLucia);
    QFETCH(QStringList, deAna);
    QFETCH(QStringList, conversacion);
    const QList<MensajeCompartido> lucias = escritos(deLucia);
    const QList<MensajeCompartido> anas = escritos(deAna);
    // The arguments are swapped in the second call because each user passes their own messages
    // first.
    QCOMPARE(textos(mezclarConversaciones(lucias, anas)), conversacion);
    QCOMPARE(textos(mezclarConversaciones(anas, lucias)), conversacion);

    // Left out of the arrival checks: sorting by stamp would deliver y before x, and the writer's
    // own order could no longer be recovered.
    if (QTest::currentDataTag() == QByteArray("a writer's own order kept when its clock went back"))
        return;
    // Live, in order of the stamps (as they arrive), on both sides.
    QList<MensajeCompartido> todos = lucias + anas;
    // A stable sort keeps Lucía's messages ahead of Ana's at equal stamps. In that row l1 and l2
    // arrive first, and a1 must still be placed at 0.
    std::stable_sort(
        todos.begin(), todos.end(), [](const MensajeCompartido &a, const MensajeCompartido &b) {
            return a.mensaje.hora < b.mensaje.hora;
        });
    QList<MensajeCompartido> mostrados;
    for (const MensajeCompartido &mensaje : std::as_const(todos))
        mostrados.insert(posicionDeLlegada(mostrados, mensaje), mensaje);
    QCOMPARE(textos(mostrados), conversacion);
    // Ana's message of the hour ahead arriving before Lucía's second: it still goes last.
    mostrados.clear();
    // All of Ana's messages arrive first here. With the clock ahead, "sí" is shown alone, then
    // "hola" goes in at 0 and "¿estás?" at 1.
    for (const MensajeCompartido &mensaje : anas + lucias)
        mostrados.insert(posicionDeLlegada(mostrados, mensaje), mensaje);
    QCOMPARE(textos(mostrados), conversacion);
}

void TestArchivoCompartido::guardarEnAmbos()
{
    QVERIFY(QDir().mkdir(QStringLiteral("compartida")));
    const QString local = nombreArchivoConversacion(lucia, ana);
    const QString propio
        = QStringLiteral("compartida/") + nombreArchivoCompartido(lucia, ana, lucia);
    const QString delOtro
        = QStringLiteral("compartida/") + nombreArchivoCompartido(lucia, ana, ana);
    const QByteArray deAna = lineas({ guardado(true, 1, QStringLiteral("soy Ana")) });
    escribirArchivo(delOtro, deAna);
    // The text holds the field separator, a line break, markup and an emoji, which must all
    // survive the trip through a single line of the file.
    const QString linea = lineaConversacion(true, base, QStringLiteral("a|b <3 😀\nsegunda"));
    const GuardadoCompartido hecho = guardarMensajeCompartido(local, propio, linea.toUtf8());
    QVERIFY(hecho.local);
    QVERIFY(hecho.compartido);
    QCOMPARE(
        leerConversacion(leerArchivo(local)).first().texto, QStringLiteral("a|b <3 😀\nsegunda"));
    // Both files receive the same bytes, not two renderings of the message.
    QCOMPARE(leerArchivo(propio), leerArchivo(local));
    QCOMPARE(leerArchivo(delOtro), deAna);

    // The folder gone: the working-directory file still takes the message.
    QVERIFY(QDir(QStringLiteral("compartida")).removeRecursively());
    // The two results are reported separately, so a caller can tell that the message is kept but
    // not yet shared.
    const GuardadoCompartido sinCarpeta = guardarMensajeCompartido(local, propio, linea.toUtf8());
    QVERIFY(sinCarpeta.local);
    QVERIFY(!sinCarpeta.compartido);
    QCOMPARE(leerConversacion(leerArchivo(local)).size(), 2);
}

void TestArchivoCompartido::ponerAlDia_data()
{
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("compartido");
    QTest::addColumn<QByteArray>("despues");

    const QByteArray a = lineas({ guardado(true, 0, QStringLiteral("a")) });
    const QByteArray b = lineas({ guardado(false, 1, QStringLiteral("b")) });
    const QByteArray c = lineas({ guardado(true, 2, QStringLiteral("c")) });
    QTest::newRow("sharing starts: the earlier messages carried")
        << a + b + c << QByteArray() << a + b + c;
    QTest::newRow("sharing starts again: nothing twice") << a + b + c << a + b + c << a + b + c;
    // The shared file holds a alone, so b and c are the lines still to be carried over.
    QTest::newRow("sent while the folder was away") << a + b + c << a << a + b + c;
    // Matching has to count copies: two in the local file against one in the shared file leaves
    // one to add. A check for mere presence would lose the second.
    QTest::newRow("a message sent twice alike stays twice") << a + a << a << a + a;
    QTest::newRow("nothing local") << QByteArray() << a << a;
}

void TestArchivoCompartido::ponerAlDia()
{
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, compartido);
    QFETCH(QByteArray, despues);
    const QString rutaLocal = QStringLiteral("local.txt");
    const QString rutaCompartida = QStringLiteral("compartido.txt");
    // An empty column means that the file is not created at all, so missing files on either side
    // are covered as well.
    if (!local.isEmpty())
        escribirArchivo(rutaLocal, local);
    if (!compartido.isEmpty())
        escribirArchivo(rutaCompartida, compartido);
    QVERIFY(ponerAlDiaArchivoPropio(rutaLocal, rutaCompartida));
    // The counts are compared before the texts, so a lost or doubled message shows up as a plain
    // number.
    QCOMPARE(
        leerConversacion(leerArchivo(rutaCompartida)).size(), leerConversacion(despues).size());
    QCOMPARE(textosDe(leerConversacion(leerArchivo(rutaCompartida))),
        textosDe(leerConversacion(despues)));
    // Once more changes nothing.
    const QByteArray una = leerArchivo(rutaCompartida);
    // The second run finds nothing to add and must leave identical bytes; otherwise repeated calls
    // would make the shared file grow.
    QVERIFY(ponerAlDiaArchivoPropio(rutaLocal, rutaCompartida));
    QCOMPARE(leerArchivo(rutaCompartida), una);
}

QTEST_GUILESS_MAIN(TestArchivoCompartido)
#include "tst_archivocompartido.moc"
