// SPDX-License-Identifier: GPL-3.0-or-later
#include "seguidordearchivo.h"

#include "apoyo.h"
#include "archivochat.h"
#include "reloj.h"

#include <QtTest>

namespace {
// Lucía is the reader in these cases and Ana the writer: the followers are built as (folder,
// lucia, ana), and Ana's file is the one that changes.
const QString lucia = QStringLiteral("lucía_fernández");
const QString ana = QStringLiteral("ana_ruiz");
// A fixed start, so that linea() called twice with the same arguments gives the same bytes. The
// cases need that: an "a" written again must be recognised as the "a" already known.
const QDateTime base(QDate(2024, 5, 1), QTime(10, 0));

// Ana's line "texto" at `segundos` after ten, as her program writes it.
QByteArray linea(const QString &texto, int segundos = 0, bool esPropio = true)
{
    // `esPropio` is seen from Ana's side: her own line, true here, reaches Lucía's follower as a
    // message with esPropio false. The bytes end in one line break, which the rows below cut off
    // and add back.
    return lineaConversacion(esPropio, base.addSecs(segundos), texto).toUtf8();
}

// The texts the follower told, and the other signals, in order.
struct Registro
{
    // Has to be made before the follower starts, or what the start tells is missed. The
    // connections hold `this` and have no context object, so the follower must not signal once its
    // Registro is gone.
    explicit Registro(SeguidorDeArchivo &seguidor)
    {
        QObject::connect(&seguidor, &SeguidorDeArchivo::mensajesNuevos,
            [this](const QList<MensajeCompartido> &mensajes) {
                for (const MensajeCompartido &mensaje : mensajes) {
                    // A failed check returns from this lambda, not from the test: the failure is
                    // recorded, and the rest of the batch is left out of `textos`.
                    QVERIFY(!mensaje.mensaje.esPropio);
                    QCOMPARE(mensaje.escritor, ana);
                    textos << mensaje.mensaje.texto;
                }
            });
        QObject::connect(&seguidor, &SeguidorDeArchivo::carpetaAlcanzableCambiada,
            [this](bool alcanzable) { acceso << alcanzable; });
        QObject::connect(
            &seguidor, &SeguidorDeArchivo::conversacionRehecha, [this] { ++rehechas; });
    }
    // Hands over the texts and leaves the list empty, so that a step is compared with what it told
    // itself and not with earlier steps.
    QStringList tomar() { return std::exchange(textos, {}); }
    QStringList textos;
    QList<bool> acceso;
    int rehechas = 0;
};

// Ana's file replaced as a sync engine replaces it: a new file renamed over the old.
void reemplazar(const QString &ruta, const QByteArray &contenido)
{
    // The temporary lies in the shared folder itself, so the rename stays within one folder and
    // the follower also has a foreign file come and go beside Ana's.
    const QString temporal = QFileInfo(ruta).dir().filePath(
        QStringLiteral(".syncthing.") + QFileInfo(ruta).fileName() + QStringLiteral(".tmp"));
    escribirArchivo(temporal, contenido);
    // QFile::rename() does not overwrite, so the old file has to go first. A file that was not
    // there yet is fine too.
    QVERIFY(QFile::remove(ruta) || !QFileInfo::exists(ruta));
    QVERIFY(QFile::rename(temporal, ruta));
}
} // namespace

// Plays Ana's side by writing her file directly and checks what Lucía's follower signals. Most
// cases set a poll interval of an hour, so that what is told comes from a call to revisar() or
// from a system notice and not from a poll in between.
class TestSeguidorDeArchivo : public PruebaAislada
{
    Q_OBJECT

private slots:
    void init();
    void seguir_data();
    void seguir();
    void porNotificacion();
    void carpetaQueDesaparece();
    void desdeLaMarca_data();
    void desdeLaMarca();
    void archivoEnorme();

private:
    QString m_carpeta;
    // Ana's file within m_carpeta, the one followed. init() sets the path but does not create the
    // file.
    QString m_ruta;
};

void TestSeguidorDeArchivo::init()
{
    // The base's init() comes first because the folder is made under the current directory, and
    // mkdir() fails if one of that name is already there.
    PruebaAislada::init();
    m_carpeta = QDir::current().filePath(QStringLiteral("compartida"));
    QVERIFY(QDir().mkdir(m_carpeta));
    // The third argument names the writer: with "mateo" there, as in a row of seguir_data(), it is
    // a file the follower must leave alone.
    m_ruta = QDir(m_carpeta).filePath(nombreArchivoCompartido(lucia, ana, ana));
}

// Each step changes Ana's file (or the folder) and looks: "+" appends bytes, "=" replaces
// the file by renaming, "<" rewrites it in place (shorter or not), "@name|bytes" writes
// another file of the folder, "->" puts a link to a file of that content in its place.
void TestSeguidorDeArchivo::seguir_data()
{
    // Empty means that the file does not exist when the follower starts, not that it is an empty
    // file.
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QList<QByteArray>>("pasos");
    QTest::addColumn<QStringList>("contados"); // per step, the texts told, "," between

    const QByteArray a = linea(QStringLiteral("a"), 0);
    const QByteArray b = linea(QStringLiteral("b"), 1);
    const QByteArray c = linea(QStringLiteral("c"), 2);
    const QString otro = nombreArchivoCompartido(lucia, ana, ana);
    const QString conflicto = QString(otro).replace(
        QStringLiteral(".txt"), QStringLiteral(".sync-conflict-20240501-100000-ABCDEFG.txt"));

    QTest::newRow("appended") << a << QList<QByteArray> { "+" + b + c } << QStringList { "b,c" };
    QTest::newRow("known before: not told")
        << a + b << QList<QByteArray> { "+" } << QStringList { "" };
    QTest::newRow("partial last line waits until whole")
        << a << QList<QByteArray> { "+" + b.chopped(1), "+\n" } << QStringList { "", "b" };
    // The emoji takes four bytes in UTF-8. Without the last three bytes the line stops after two
    // of them; the second step brings the other two and the line break. Decoding the halves apart
    // would spoil the character.
    QTest::newRow("a line torn inside a multi-byte character")
        << a
        << QList<QByteArray> { "+" + linea(QStringLiteral("😀")).chopped(3),
               "+" + linea(QStringLiteral("😀")).right(3) }
        << QStringList { "", "😀" };
    QTest::newRow("several lines, |, emoji, <3 in one message")
        << QByteArray() << QList<QByteArray> { "+" + linea(QStringLiteral("uno\ndos|tres <3 😀")) }
        << QStringList { "uno\ndos|tres <3 😀" };
    QTest::newRow("file replaced with more")
        << a << QList<QByteArray> { "=" + a + b } << QStringList { "b" };
    // The file goes from three lines to one and back to three, and nothing is told: b and c are
    // still known after the shrink. Going by the file's size alone would tell them again.
    QTest::newRow("replaced by an older copy, then the newer")
        << a + b + c
        << QList<QByteArray> { "=" + a, "=" + a + b + c, "+" + linea(QStringLiteral("d"), 3) }
        << QStringList { "", "", "d" };
    // A bare "<" writes no bytes, so the file is emptied in place before a and b return.
    QTest::newRow("shrunk in place, then rewritten and grown")
        << a + b << QList<QByteArray> { "<", "<" + a + b, "+" + c } << QStringList { "", "", "c" };
    // b stands before the known a and is still told, so what is new is found by content and not by
    // what follows the last position.
    QTest::newRow("replaced by another conversation: only the new")
        << a << QList<QByteArray> { "=" + b + a + c } << QStringList { "b,c" };
    // Equal lines are counted, not merged: the second a is told when appended, and a copy holding
    // two of them then brings nothing new.
    QTest::newRow("the same message twice is two")
        << a << QList<QByteArray> { "+" + a, "=" + a + a } << QStringList { "a", "" };
    QTest::newRow("equal time stamps: both, in file order")
        << QByteArray()
        << QList<QByteArray> { "+" + linea(QStringLiteral("x"), 5) + linea(QStringLiteral("y"), 5) }
        << QStringList { "x,y" };
    // "luego" is stamped 11:00:00 and b 10:00:01. The order told is the file's, and b is not
    // dropped for being older than the line before it.
    QTest::newRow("the other's clock an hour ahead")
        << a << QList<QByteArray> { "+" + linea(QStringLiteral("luego"), 3600) + b }
        << QStringList { "luego,b" };
    QTest::newRow("the other's copy of ours (OTRO) is not theirs")
        << a << QList<QByteArray> { "+" + linea(QStringLiteral("mío"), 1, false) }
        << QStringList { "" };
    // The two foreign files hold b and c, which would be told if either were taken for Ana's. b is
    // told at the third step, when it reaches her own file.
    QTest::newRow("conflict copy and temporary file present")
        << a
        << QList<QByteArray> { "@" + conflicto.toUtf8() + "|" + a + b,
               "@.syncthing." + otro.toUtf8() + ".tmp|" + a + c, "+" + b }
        << QStringList { "", "", "b" };
    QTest::newRow("files naming neither of the pair")
        << a
        << QList<QByteArray> { "@"
                   + nombreArchivoCompartido(lucia, ana, QStringLiteral("mateo")).toUtf8() + "|"
                   + b,
               "@chat_x_y.x.txt|" + b,
               "@" + nombreArchivoConversacion(lucia, ana).toUtf8() + "|" + b }
        << QStringList { "", "", "" };
#ifdef Q_OS_UNIX
    // Starts without a file because QFile::link() does not replace one that exists.
    QTest::newRow("a link in its place is not followed")
        << QByteArray() << QList<QByteArray> { "->" + a + b } << QStringList { "" };
#endif
}

void TestSeguidorDeArchivo::seguir()
{
    QFETCH(QByteArray, antes);
    QFETCH(QList<QByteArray>, pasos);
    QFETCH(QStringList, contados);
    if (!antes.isEmpty())
        escribirArchivo(m_ruta, antes);
    SeguidorDeArchivo seguidor(m_carpeta, lucia, ana);
    // Every look is the test's own here.
    seguidor.setIntervaloSondeo(3600 * 1000);
    Registro registro(seguidor);
    seguidor.iniciar();
    // iniciar() takes the lines already there as known and tells none of them, unlike
    // iniciarDesde() with an empty mark.
    QCOMPARE(registro.textos, QStringList());
    // Guards contados.at(i) below: a row with fewer results than steps fails here instead of
    // reading past the end.
    QCOMPARE(pasos.size(), contados.size());
    for (qsizetype i = 0; i < pasos.size(); ++i) {
        const QByteArray paso = pasos.at(i);
        if (paso.startsWith("->")) {
            const QString destino = QDir(m_carpeta).filePath(QStringLiteral("destino.txt"));
            escribirArchivo(destino, paso.mid(2));
            QVERIFY(QFile::link(destino, m_ruta));
        } else if (paso.startsWith('+')) {
            QFile archivo(m_ruta);
            // Append creates a missing file, which the rows with an empty `antes` rely on. For a
            // bare "+" nothing is written, and 0 is compared with 1 - 1.
            QVERIFY(archivo.open(QIODevice::Append));
            QCOMPARE(archivo.write(paso.mid(1)), paso.size() - 1);
        } else if (paso.startsWith('=')) {
            reemplazar(m_ruta, paso.mid(1));
        } else if (paso.startsWith('<')) {
            escribirArchivo(m_ruta, paso.mid(1));
        } else if (paso.startsWith('@')) {
            // The first bar ends the name, as the content has bars of its own. In "@n.txt|xy" it
            // is at 6: the name is the 5 bytes from 1, the content starts at 7.
            const qsizetype barra = paso.indexOf('|');
            escribirArchivo(QDir(m_carpeta).filePath(QString::fromUtf8(paso.mid(1, barra - 1))),
                paso.mid(barra + 1));
        }
        // The signals arrive before revisar() returns, so the result is compared at once, without
        // waiting.
        seguidor.revisar();
        QCOMPARE(registro.tomar().join(u','), contados.at(i));
    }
    QCOMPARE(registro.rehechas, 0);
    QCOMPARE(registro.acceso, QList<bool>());
}

// Without any look of the test's: the system's notice of the file or its folder, and the poll.
void TestSeguidorDeArchivo::porNotificacion()
{
    escribirArchivo(m_ruta, linea(QStringLiteral("a")));
    SeguidorDeArchivo seguidor(m_carpeta, lucia, ana);
    seguidor.setIntervaloSondeo(3600 * 1000);
    Registro registro(seguidor);
    seguidor.iniciar();
    {
        // The block closes the file, which flushes the line to disk before the wait begins.
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::Append));
        archivo.write(linea(QStringLiteral("b"), 1));
    }
    QTRY_COMPARE(registro.textos, QStringList { "b" });
    registro.textos.clear();
    // Replaced by renaming, twice: the watch on the file is put back each time.
    reemplazar(m_ruta,
        linea(QStringLiteral("a")) + linea(QStringLiteral("b"), 1) + linea(QStringLiteral("c"), 2));
    QTRY_COMPARE(registro.textos, QStringList { "c" });
    registro.textos.clear();
    reemplazar(m_ruta,
        linea(QStringLiteral("a")) + linea(QStringLiteral("b"), 1) + linea(QStringLiteral("c"), 2)
            + linea(QStringLiteral("d"), 3));
    QTRY_COMPARE(registro.textos, QStringList { "d" });
    registro.textos.clear();

    // Where no notice comes (a network drive), the poll finds it.
    SeguidorDeArchivo sondeando(m_carpeta, lucia, ana);
    // Without notices, the poll every 20 ms is what can find the new line.
    sondeando.setConNotificaciones(false);
    sondeando.setIntervaloSondeo(20);
    Registro deSondeo(sondeando);
    sondeando.iniciar();
    {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::Append));
        archivo.write(linea(QStringLiteral("e"), 4));
    }
    QTRY_COMPARE(deSondeo.textos, QStringList { "e" });
    deSondeo.textos.clear();
    // The first follower is still running and hears of the same line by notice: two followers of
    // one file keep separate accounts.
    QTRY_COMPARE(registro.textos, QStringList { "e" });
    registro.textos.clear();
}

// An unplugged drive: told once, nothing lost or twice when it comes back.
void TestSeguidorDeArchivo::carpetaQueDesaparece()
{
    const QByteArray a = linea(QStringLiteral("a")), b = linea(QStringLiteral("b"), 1);
    escribirArchivo(m_ruta, a);
    SeguidorDeArchivo seguidor(m_carpeta, lucia, ana);
    seguidor.setIntervaloSondeo(3600 * 1000);
    Registro registro(seguidor);
    seguidor.iniciar();
    QVERIFY(seguidor.carpetaAlcanzable());
    QVERIFY(QDir(m_carpeta).removeRecursively());
    seguidor.revisar();
    // The second look finds the folder still gone and must not signal it again.
    seguidor.revisar();
    QCOMPARE(registro.acceso, QList<bool> { false });
    QVERIFY(!seguidor.carpetaAlcanzable());
    QVERIFY(QDir().mkdir(m_carpeta));
    escribirArchivo(m_ruta, a + b);
    // The folder's parent tells that it is back.
    QTRY_COMPARE(registro.acceso, (QList<bool> { false, true }));
    QTRY_COMPARE(registro.textos, QStringList { "b" });
    registro.textos.clear();
    // One more look, to show that b is not told a second time. Nor was a told again, although its
    // file had been deleted and rewritten.
    seguidor.revisar();
    QCOMPARE(registro.textos, QStringList());
}

// A closed chat's follower starts where the chat was last read: what came since is told.
void TestSeguidorDeArchivo::desdeLaMarca_data()
{
    QTest::addColumn<QByteArray>("despues"); // Ana's file when the follower starts from the mark
    QTest::addColumn<bool>("reemplazado");
    // Start from a default MarcaDeLectura, as for a chat that was never read.
    QTest::addColumn<bool>("sinMarca");
    QTest::addColumn<QStringList>("contados");

    const QByteArray ab = linea(QStringLiteral("a")) + linea(QStringLiteral("b"), 1);
    QTest::newRow("two arrived") << ab + linea(QStringLiteral("c"), 2)
            + linea(QStringLiteral("d"), 3)
                                 << false << false << QStringList { "c", "d" };
    QTest::newRow("none arrived") << ab << false << false << QStringList();
    // Three lines where two were read: the file is longer than the mark's position, so its size
    // does not give away that the content is another.
    QTest::newRow("another file there: none counted") << linea(QStringLiteral("x"), 9)
            + linea(QStringLiteral("y"), 9) + linea(QStringLiteral("z"), 9)
                                                      << true << false << QStringList();
    QTest::newRow("never read: all") << ab << false << true << QStringList { "a", "b" };
}

void TestSeguidorDeArchivo::desdeLaMarca()
{
    QFETCH(QByteArray, despues);
    QFETCH(bool, reemplazado);
    QFETCH(bool, sinMarca);
    QFETCH(QStringList, contados);
    escribirArchivo(m_ruta, linea(QStringLiteral("a")) + linea(QStringLiteral("b"), 1));
    MarcaDeLectura marca;
    {
        // The open chat: its follower reads to the end, gives its mark and is destroyed before the
        // file changes.
        SeguidorDeArchivo abierto(m_carpeta, lucia, ana);
        abierto.iniciar();
        marca = abierto.marca();
    }
    QCOMPARE(marca.posicion, QFileInfo(m_ruta).size());
    if (reemplazado)
        reemplazar(m_ruta, despues);
    else
        escribirArchivo(m_ruta, despues);
    SeguidorDeArchivo cerrado(m_carpeta, lucia, ana);
    Registro registro(cerrado);
    // Tells what is new during the call itself, so the Registro is connected before it and the
    // texts are compared right after.
    cerrado.iniciarDesde(sinMarca ? MarcaDeLectura() : marca);
    QCOMPARE(registro.textos, contados);
    // The mark ends at the end of the file in all rows, also where nothing was counted, so a later
    // start does not go back over these lines.
    QCOMPARE(cerrado.marca().posicion, QFileInfo(m_ruta).size());
}

// A file of 1 GiB: only its end is read, first and after; too much at once is told as such.
void TestSeguidorDeArchivo::archivoEnorme()
{
    {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        // Sparse: no disk taken, and no line end in the first GiB.
        QVERIFY(archivo.resize(qint64(1) << 30));
        // resize() does not move the write position; without the seek the line would land at the
        // start of the file.
        QVERIFY(archivo.seek(archivo.size()));
        // The leading line break ends the long run of zero bytes, so that "último" is a line of
        // its own.
        archivo.write("\n" + linea(QStringLiteral("último"), 60));
    }
    SeguidorDeArchivo seguidor(m_carpeta, lucia, ana);
    seguidor.setIntervaloSondeo(3600 * 1000);
    Registro registro(seguidor);
    seguidor.iniciar();
    QVERIFY2(seguidor.bytesLeidos() <= seguidor.limiteLectura(),
        qPrintable(QString::number(seguidor.bytesLeidos())));
    {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::Append));
        archivo.write(linea(QStringLiteral("nuevo"), 61));
    }
    seguidor.revisar();
    QCOMPARE(registro.tomar(), QStringList { "nuevo" });
    // The bound rises by just 200 bytes, room for the short line appended.
    QVERIFY(seguidor.bytesLeidos() <= seguidor.limiteLectura() + 200);

    // More appended at once than is followed line by line: the conversation is to be read again.
    seguidor.setLimiteLectura(1024);
    {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::Append));
        for (int i = 0; i < 100; ++i)
            archivo.write(linea(QStringLiteral("lote %1").arg(i), 62));
    }
    seguidor.revisar();
    // One signal stands for the whole batch, and none of its hundred lines is told singly.
    QCOMPARE(registro.rehechas, 1);
    QCOMPARE(registro.tomar(), QStringList());
    {
        QFile archivo(m_ruta);
        QVERIFY(archivo.open(QIODevice::Append));
        archivo.write(linea(QStringLiteral("tras el lote"), 63));
    }
    seguidor.revisar();
    // Following resumes after the batch: the next line is told alone, with the limit still at
    // 1024.
    QCOMPARE(registro.tomar(), QStringList { "tras el lote" });
}

// No widgets are needed, but QTRY_COMPARE needs an event loop for notices and polls, which a
// QCoreApplication gives.
QTEST_GUILESS_MAIN(TestSeguidorDeArchivo)
#include "tst_seguidordearchivo.moc"
