// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversacion.h"
#include "perfilcsv.h"

#include <QBuffer>
#include <QtTest>

using Mensajes = QList<MensajeGuardado>;
// Registers the type with Qt's metatype system, which carries a QList of these messages as a table
// cell from addColumn to QFETCH.
Q_DECLARE_METATYPE(MensajeGuardado)

namespace {
// Builds an expected message. Text that is not an ISO date, such as "", becomes an invalid
// QDateTime, which is how the tables spell a stored time field that cannot be read, like "x" or
// "t".
MensajeGuardado mensaje(bool esPropio, const char *hora, const QString &texto)
{
    return { esPropio, QDateTime::fromString(QString::fromLatin1(hora), Qt::ISODate), texto };
}

// Turns a list into text so that QCOMPARE can print both sides when they differ and needs no
// comparison operator for the messages. Invalid times become "-", so mensaje(false, "", "b") gives
// "otro|-|b". An empty list gives an empty string, which a list holding a message cannot give,
// because its two pipes are there at least.
QString describir(const Mensajes &mensajes)
{
    QStringList partes;
    // The three-argument arg() fills the markers in one pass, so a message text that itself holds
    // "%1" is left as it is.
    for (const MensajeGuardado &m : mensajes)
        partes << QStringLiteral("%1|%2|%3")
                      .arg(m.esPropio ? "propio" : "otro",
                          m.hora.isValid() ? m.hora.toString(Qt::ISODate) : "-", m.texto);
    return partes.join(u'\n');
}
}

// Qt Test calls the private slots in the order declared, and a slot with a partner ending in _data
// runs once per row of the table the partner fills. The tests go from names and keys to the stored
// line, then to three ways of reading it back. leerConversacion is checked against literal
// expectations first, and desdeElFinal then uses it as the reference for the reader that starts at
// the end.
class TestConversacion : public QObject
{
    Q_OBJECT

private slots:
    void nombreArchivo_data();
    void nombreArchivo();
    void nombreLargo_data();
    void nombreLargo();
    void claves_data();
    void claves();
    void lineaGuardada();
    void leer_data();
    void leer();
    // Shares the table of leer, so a row added there also checks the access by ranges.
    void porPaginas_data() { leer_data(); }
    void porPaginas();
    void desdeElFinal_data();
    void desdeElFinal();
    void desdeElFinalNoLeeLoAgregadoDespues();
    void lineaEscritaSeLeeIgual_data();
    void lineaEscritaSeLeeIgual();
};

// The expected names are "chat_", the two users' keys with the smaller first, "_" between them and
// ".txt". Most rows therefore check two things at once: how a name turns into its key and which
// key comes first.
void TestConversacion::nombreArchivo_data()
{
    QTest::addColumn<QString>("propio");
    QTest::addColumn<QString>("otro");
    QTest::addColumn<QString>("archivo");

    QTest::newRow("example") << "Bb Cc"
                             << "Aa Dd"
                             << "chat_aa_dd_bb_cc.txt";
    // Both participants must arrive at one file, whichever of them is the own user.
    QTest::newRow("example, users swapped") << "Aa Dd"
                                            << "Bb Cc"
                                            << "chat_aa_dd_bb_cc.txt";
    QTest::newRow("case folded") << "ANA Ruiz"
                                 << "eva sol"
                                 << "chat_ana_ruiz_eva_sol.txt";
    // "á" is U+00E1, above "z" (U+007A), so "zoe" goes first although a dictionary would put
    // Álvaro before it.
    QTest::newRow("non-ASCII lower-cased") << "Álvaro Núñez"
                                           << "Zoe"
                                           << "chat_zoe_álvaro_núñez.txt";
    QTest::newRow("slashes stay in the folder") << "../x"
                                                << "a\\b"
                                                << "chat_.._x_a_b.txt";
    QTest::newRow("absolute path name") << "/etc/passwd"
                                        << "b"
                                        << "chat__etc_passwd_b.txt";
    // The length 3 is needed because a conversion from a plain literal would stop at the NUL and
    // leave just "a".
    QTest::newRow("NUL character") << QString::fromUtf8("a\0b", 3) << "c"
                                   << "chat_a_b_c.txt";
    // Tab, U+0001 and U+001F become "_", while U+007F stays: "c\x1f\x7f" gives "c_\x7f".
    QTest::newRow("tab and other control characters") << "a\tb\x01"
                                                      << "c\x1f\x7f"
                                                      << "chat_a_b__c_\x7f.txt";
    QTest::newRow("characters Windows cannot hold") << "a<b>c:d"
                                                    << "e\"f|g?h*"
                                                    << "chat_a_b_c_d_e_f_g_h_.txt";
    // An ordinary space becomes "_" but U+00A0 does not. The final dot of "b." stays too, next to
    // the one of ".txt".
    QTest::newRow("no-break space, emoji and dots kept") << "Ana\u00a0😀"
                                                         << "b."
                                                         << "chat_ana\u00a0😀_b..txt";
    QTest::newRow("device names are harmless inside the name") << "CON"
                                                               << "nul.txt"
                                                               << "chat_con_nul.txt.txt";
    QTest::newRow("decomposed accents composed")
        << QString::fromUtf8("Luci\u0301a") << QString::fromUtf8("A\u0301lvaro")
        << QString::fromUtf8("chat_luc\u00eda_\u00e1lvaro.txt");
    QTest::newRow("composed before lower-casing, not after")
        << QString::fromUtf8("J\u030C") << "x" << QString::fromUtf8("chat_j\u030C_x.txt");
    // Half a surrogate pair has no UTF-8 form, so each one becomes "_": the keys are "_a" and
    // "b_".
    QTest::newRow("lone surrogates") << QString(QChar(0xd800)) + "a"
                                     << "b" + QString(QChar(0xdc00)) << "chat__a_b_.txt";
    QTest::newRow("nothing trimmed") << " a"
                                     << "b "
                                     << "chat__a_b_.txt";
    QTest::newRow("prefix is smaller") << "ana"
                                       << "an"
                                       << "chat_an_ana.txt";
    // The keys are compared, not the names as typed: "Z" (0x5A) is below "a" (0x61), but its key
    // "z" (0x7A) is above.
    QTest::newRow("code units, not collation") << "Z"
                                               << "a"
                                               << "chat_a_z.txt";
    QTest::newRow("equal keys") << "Ana Ruiz"
                                << "ana_ruiz"
                                << "chat_ana_ruiz_ana_ruiz.txt";
    QTest::newRow("line and paragraph separators taken out") << "Ana\u2028Bel"
                                                             << "Eva\u2029"
                                                             << "chat_anabel_eva.txt";
    QTest::newRow("bidirectional controls taken out")
        << "\u202Eana\u202C\u200E\u200F\u061C"
        << "\u2066eva\u2067\u2068\u2069\u202A\u202B\u202D"
        << "chat_ana_eva.txt";
    // U+200E stands between the "i" and its accent. It has to go before composition, or the two
    // would not meet and the key would keep a separate U+0301.
    QTest::newRow("a mark composes across a control taken out")
        << "Luci\u200E\u0301a"
        << "x" << QString::fromUtf8("chat_luc\u00eda_x.txt");
    QTest::newRow("right-to-left letters and other format characters kept")
        << "\u0639\u0644\u064A"
        << "a\u200Db\u200Bc"
        << "chat_a\u200Db\u200Bc_\u0639\u0644\u064A.txt";
    // Filling the pattern one name at a time would break here: "chat_%1_%2.txt" with "a%2" becomes
    // "chat_a%2_%2.txt", and the second name would then replace both "%2".
    QTest::newRow("percent signs not placeholders") << "a%2"
                                                    << "b%1"
                                                    << "chat_a%2_b%1.txt";
}

void TestConversacion::nombreArchivo()
{
    QFETCH(QString, propio);
    QFETCH(QString, otro);
    QFETCH(QString, archivo);
    QCOMPARE(nombreArchivoPorNombres(propio, otro), archivo);
    // The comparison above has already shown that the expected text is the result, so this also
    // stops a new row from accepting a name with a path separator or a NUL in it.
    QVERIFY(!archivo.contains(u'/') && !archivo.contains(u'\\') && !archivo.contains(QChar(u'\0')));
}

// The fixed parts "chat_", "_" and ".txt" take 10 bytes, which leaves 245 for the two keys in a
// name kept whole. Sizes count UTF-8 bytes, not characters: 75 times "á" is 150 bytes.
void TestConversacion::nombreLargo_data()
{
    QTest::addColumn<QString>("propio");
    QTest::addColumn<QString>("otro");

    QTest::newRow("300 bytes of ASCII") << QString(150, u'a') << QString(150, u'b');
    QTest::newRow("300 bytes of accented letters") << QString(75, u'á') << QString(75, u'ñ');
    // Each name is 40 emoji, 160 bytes in UTF-8 and 80 UTF-16 units, so a cut at an arbitrary byte
    // or unit could fall inside a character.
    QTest::newRow("emoji, four bytes each")
        << QString("😀").repeated(40) << QString("🙂").repeated(40);
    QTest::newRow("one short, one long") << "Eva" << QString(300, u'z');
    QTest::newRow("255 bytes exactly") << QString(123, u'a') << QString(123, u'b');
    QTest::newRow("256 bytes") << QString(123, u'a') << QString(124, u'b');
}

// A name too long for the file system is cut to fit, stays one per pair and one for both
// sides, and a name that fits is never touched.
void TestConversacion::nombreLargo()
{
    QFETCH(QString, propio);
    QFETCH(QString, otro);
    // The names go in as given, without key or sorting. A row short enough to be compared with
    // this text must therefore have lower-case names in ascending order; for longer rows just the
    // length matters.
    const QString entero = QStringLiteral("chat_%1_%2.txt").arg(propio, otro);
    const QString archivo = nombreArchivoPorNombres(propio, otro);
    QVERIFY2(archivo.toUtf8().size() <= 255, qPrintable(archivo));
    // Half a surrogate pair would turn into a replacement character on the way to UTF-8 and back,
    // and the two sides would differ.
    QCOMPARE(QString::fromUtf8(archivo.toUtf8()), archivo); // no character split
    QCOMPARE(nombreArchivoPorNombres(otro, propio), archivo);
    if (entero.toUtf8().size() <= 255) {
        QCOMPARE(archivo, entero);
        return;
    }
    // The form of a shortened name: two cut keys and 16 hexadecimal digits. Its fixed parts and
    // digits take 27 bytes, leaving at most 228 for the keys. The names in the table hold no "_",
    // so the two groups can match in just one way.
    static const QRegularExpression forma(QStringLiteral("^chat_(.*)_(.*)_[0-9a-f]{16}\\.txt$"));
    const QRegularExpressionMatch partes = forma.match(archivo);
    QVERIFY2(partes.hasMatch(), qPrintable(archivo));
    // Sorted by key as in the file name, so that the first captured part is compared with the
    // right user.
    const QString primera = qMin(claveNombre(propio), claveNombre(otro));
    const QString segunda = qMax(claveNombre(propio), claveNombre(otro));
    QVERIFY(primera.startsWith(partes.captured(1)) && segunda.startsWith(partes.captured(2)));
    // startsWith() accepts an empty prefix, so without this check a name that had lost a whole key
    // would pass.
    QVERIFY(!partes.captured(1).isEmpty() && !partes.captured(2).isEmpty());
    // Pairs that differ only past the cut still get files of their own.
    QVERIFY(nombreArchivoPorNombres(propio, otro + u'x') != archivo);
    // The line above lengthens one name and this one the other, so the digits have to depend on
    // both names in full.
    QVERIFY(nombreArchivoPorNombres(propio + u'x', otro) != archivo);
}

// Each row is a list of profiles, given as parallel lists of names and careers, with the key
// expected for each position.
void TestConversacion::claves_data()
{
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QStringList>("carreras");
    // A key of "~" stands for "the name's key and a hash".
    QTest::addColumn<QStringList>("claves");

    QTest::newRow("different names keep their keys") << QStringList { "Bb Cc", "Aa Dd",
        "Eva" } << QStringList { "X", "Y", "Z" } << QStringList { "bb_cc", "aa_dd", "eva" };
    QTest::newRow("namesakes") << QStringList { "Bb Cc", "Ana Ruiz", "Ana Ruiz" }
                               << QStringList { "X", "Medicina", "Derecho" }
                               << QStringList { "bb_cc", "ana_ruiz", "~" };
    // The first profile is the own user, whose name counts like the others: a student of that name
    // gets the hash.
    QTest::newRow("the own user's namesake")
        << QStringList { "Ana Ruiz", "Ana Ruiz" } << QStringList { "X", "Y" }
        << QStringList { "ana_ruiz", "~" };
    // Namesakes are found by key, not by spelling. The last four names all become "ana_ruiz", so
    // the first of them keeps it and the other three need a hash.
    QTest::newRow("case, space, \"_\" and \"/\" variants")
        << QStringList { "Bb", "Ana Ruiz", "ana ruiz", "ANA_RUIZ", "Ana/Ruiz" }
        << QStringList { "X", "Y", "Y", "Y", "Y" }
        << QStringList { "bb", "ana_ruiz", "~", "~", "~" };
    QTest::newRow("composed and decomposed forms")
        << QStringList { QString::fromUtf8("Luc\u00eda"), QString::fromUtf8("Luci\u0301a") }
        << QStringList { "X", "X" } << QStringList { QString::fromUtf8("luc\u00eda"), "~" };
    // No column tells these rows apart, yet the test wants three different keys, so a hash of the
    // columns alone would not do.
    QTest::newRow("rows alike in every column") << QStringList { "Ana", "Ana",
        "Ana" } << QStringList { "X", "X", "X" } << QStringList { "ana", "~", "~" };
}

// Each profile gets a key of its own, the first of each name keeps today's.
void TestConversacion::claves()
{
    QFETCH(QStringList, nombres);
    QFETCH(QStringList, carreras);
    QFETCH(QStringList, claves);
    // The fields other than name and career are the same in every row, so they cannot be what
    // makes two keys differ.
    QList<FilaPerfil> filas;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        filas.append(FilaPerfil { nombres[i], carreras[i], 21, false, {}, "foto.jpg" });
    const QStringList obtenidas = clavesConversacion(filas);
    // QCOMPARE leaves the test when it fails, so the indexing in the loop below stays within both
    // lists.
    QCOMPARE(obtenidas.size(), claves.size());
    // A set drops duplicates, so equal sizes mean that no key occurs twice.
    QCOMPARE(QSet<QString>(obtenidas.cbegin(), obtenidas.cend()).size(), obtenidas.size());
    static const QRegularExpression conResumen(QStringLiteral("^(.*)-[0-9a-f]{8}$"));
    for (qsizetype i = 0; i < claves.size(); ++i) {
        if (claves[i] != u"~") {
            QCOMPARE(obtenidas[i], claves[i]);
            continue;
        }
        // A namesake's key is the plain key, "-" and 8 hexadecimal digits. The part before the
        // dash must still be what claveNombre gives for the name.
        const QRegularExpressionMatch partes = conResumen.match(obtenidas[i]);
        QVERIFY2(partes.hasMatch(), qPrintable(obtenidas[i]));
        QCOMPARE(partes.captured(1), claveNombre(nombres[i]));
    }

    // Rows added before and after move nobody.
    QList<FilaPerfil> otras = filas;
    otras.insert(0, FilaPerfil { "Zoe", "W", 30, false, {}, {} });
    otras.append(FilaPerfil { "Luz", "W", 30, false, {}, {} });
    // "Zoe" now holds index 0, so the original profiles begin at index 1. Their keys must not
    // depend on their position in the whole list, or adding a student would detach conversations
    // from their files.
    QCOMPARE(clavesConversacion(otras).mid(1, obtenidas.size()), obtenidas);

    // A name written like a namesake's key still leaves every key apart.
    otras.append(FilaPerfil { obtenidas.last(), "W", 30, false, {}, {} });
    const QStringList conParecido = clavesConversacion(otras);
    QCOMPARE(QSet<QString>(conParecido.cbegin(), conParecido.cend()).size(), conParecido.size());
    // The added profile is the first of its own name, so it keeps the plain key and the namesake
    // that had it must take another. In a row whose last key is plain, such as "eva", the added
    // profile is itself the namesake and gets a hash, so this comparison would not hold.
    if (claves.last() == u"~")
        QCOMPARE(conParecido.last(), obtenidas.last());
}

void TestConversacion::lineaGuardada()
{
    // The 250 milliseconds show that the stored time stops at whole seconds.
    const QDateTime hora(QDate(2024, 3, 5), QTime(9, 7, 41, 250));
    QCOMPARE(lineaConversacion(true, hora, QStringLiteral("Hola, ¿cómo estás?")),
        QStringLiteral("YO|2024-03-05T09:07:41|Hola, ¿cómo estás?\n"));
    // Pipes in the text are not escaped. The reader can still separate the fields because it
    // splits at the first two pipes and leaves the rest to the text.
    QCOMPARE(lineaConversacion(false, hora, QStringLiteral("a|b")),
        QStringLiteral("OTRO|2024-03-05T09:07:41|a|b\n"));
    // A line break is stored as U+2028, in UTF-8 the bytes E2 80 A8.
    QCOMPARE(lineaConversacion(true, hora, QStringLiteral("uno\ndos\r\ntres")).toUtf8(),
        QByteArray("YO|2024-03-05T09:07:41|uno\xE2\x80\xA8"
                   "dos\xE2\x80\xA8tres\n"));
}

// The rows set the reading rules: a line with at least two pipes starts a message, with sender,
// time and text. A line with fewer continues the message before it, after a line feed. The time
// field need not be a valid time.
void TestConversacion::leer_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<Mensajes>("mensajes");

    QTest::newRow("empty file") << QByteArray() << Mensajes {};
    QTest::newRow("own and other")
        << QByteArray("YO|2024-03-05T09:07:41|hola\nOTRO|2024-03-05T09:08:00|qué tal\n")
        << Mensajes { mensaje(true, "2024-03-05T09:07:41", "hola"),
               mensaje(false, "2024-03-05T09:08:00", "qué tal") };
    // Just the exact mark "YO" means an own message. "yo" and "YO " still start messages, but as
    // the other user's.
    QTest::newRow("mark compared exactly") << QByteArray(
        "yo|x|hola\nYO |x|b\n") << Mensajes { mensaje(false, "", "hola"), mensaje(false, "", "b") };
    QTest::newRow("any time field")
        << QByteArray("OTRO|x|hola\n") << Mensajes { mensaje(false, "", "hola") };
    QTest::newRow("empty own message")
        << QByteArray("YO||\n") << Mensajes { mensaje(true, "", "") };
    QTest::newRow("pipe inside the text")
        << QByteArray("YO|2024-03-05T09:07:41|a|b||c\n")
        << Mensajes { mensaje(true, "2024-03-05T09:07:41", "a|b||c") };
    QTest::newRow("message over several lines")
        << QByteArray("YO|2024-03-05T09:07:41|uno\ndos\n\ntres\nOTRO|2024-03-05T09:09:00|ok\n")
        << Mensajes { mensaje(true, "2024-03-05T09:07:41", "uno\ndos\n\ntres"),
               mensaje(false, "2024-03-05T09:09:00", "ok") };
    QTest::newRow("a line with one pipe continues too")
        << QByteArray("YO|t|a\nb|c\n") << Mensajes { mensaje(true, "", "a\nb|c") };
    // With no message to join, "suelto" and the blank line are left out without an error.
    QTest::newRow("continuation before any message dropped")
        << QByteArray("suelto\n\nYO|t|a\n") << Mensajes { mensaje(true, "", "a") };
    QTest::newRow("CR LF line ends")
        << QByteArray("YO|2024-03-05T09:07:41|a\r\nsegunda\r\nOTRO|t|b\r\n")
        << Mensajes { mensaje(true, "2024-03-05T09:07:41", "a\nsegunda"), mensaje(false, "", "b") };
    QTest::newRow("last line without line end") << QByteArray(
        "YO|t|a\nOTRO|t|b") << Mensajes { mensaje(true, "", "a"), mensaje(false, "", "b") };
    QTest::newRow("lines ending in CR alone, own and other")
        << QByteArray("YO|t|uno\rOTRO|t|dos\rsigue\rYO|t|tres\r")
        << Mensajes { mensaje(true, "", "uno"), mensaje(false, "", "dos\nsigue"),
               mensaje(true, "", "tres") };
    // LF, CR LF and a lone CR each end a line. In "b\r\r\n" the first CR ends "b" and the CR LF
    // ends an empty line, hence the two line feeds between "b" and "c".
    QTest::newRow("a CR alone ends a line")
        << QByteArray("YO|t|a\rb\r\r\nc\r\r\n") << Mensajes { mensaje(true, "", "a\nb\n\nc\n") };
    QTest::newRow("an empty line ended by a CR alone, last in the file")
        << QByteArray("YO|t|a\r\r") << Mensajes { mensaje(true, "", "a\n") };
    QTest::newRow("an empty line ended by a CR alone, before a message")
        << QByteArray("YO|t|a\r\rYO|t|b\r\r\nYO|t|c\n")
        << Mensajes { mensaje(true, "", "a\n"), mensaje(true, "", "b\n"), mensaje(true, "", "c") };
    // U+2028 becomes a line feed inside the message and does not start a new line of the file.
    // That is why "dos|tres|cuatro" stays text although it has the two pipes of a record.
    QTest::newRow("line separators are line breaks")
        << QByteArray("YO|t|uno\xE2\x80\xA8\xE2\x80\xA8"
                      "dos|tres|cuatro\xE2\x80\xA8\r\n")
        << Mensajes { mensaje(true, "", "uno\n\ndos|tres|cuatro\n") };
    QTest::newRow("older and newer lines mixed")
        << QByteArray("YO|t|a\nsigue\nOTRO|t|b\xE2\x80\xA8"
                      "c\nsuelta\n")
        << Mensajes { mensaje(true, "", "a\nsigue"), mensaje(false, "", "b\nc\nsuelta") };
    QTest::newRow("torn line, then a new line") << QByteArray(
        "YO|t|ho\nYO|t|b\n") << Mensajes { mensaje(true, "", "ho"), mensaje(true, "", "b") };
}

void TestConversacion::leer()
{
    QFETCH(QByteArray, contenido);
    QFETCH(Mensajes, mensajes);
    QCOMPARE(describir(leerConversacion(contenido)), describir(mensajes));
}

// However the messages are asked for, a page at a time or out of range, they are the
// file's, in its order.
void TestConversacion::porPaginas()
{
    QFETCH(QByteArray, contenido);
    QFETCH(Mensajes, mensajes);
    const Conversacion conversacion(contenido);
    QCOMPARE(conversacion.cantidad(), mensajes.size());
    for (qsizetype pagina = 1; pagina <= 3; ++pagina) {
        Mensajes juntos;
        // Walks back from the end and puts each page before those already read. The last page can
        // start below zero: with 2 messages and pages of 3 it asks for the range from -1 to 2,
        // which has to be clamped.
        for (qsizetype hasta = conversacion.cantidad(); hasta > 0; hasta -= pagina)
            juntos = conversacion.mensajes(hasta - pagina, hasta) + juntos;
        QCOMPARE(describir(juntos), describir(mensajes));
    }
    QCOMPARE(
        describir(conversacion.mensajes(-5, conversacion.cantidad() + 5)), describir(mensajes));
    QVERIFY(conversacion.mensajes(conversacion.cantidad(), conversacion.cantidad() + 1).isEmpty());
    // A range that ends before it starts is empty, whatever the file holds.
    QVERIFY(conversacion.mensajes(2, 1).isEmpty());
}

void TestConversacion::desdeElFinal_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<qsizetype>("pagina");
    // The number of messages expected from each call, last page of the file first. For a file that
    // has messages, an empty list means that the lengths are not checked, as the final comparison
    // in desdeElFinal shows.
    QTest::addColumn<QList<qsizetype>>("largosDePagina");

    const QList<qsizetype> paginas { 1, 2, 3, 200 };
    QTest::newRow("empty file") << QByteArray() << qsizetype(200) << QList<qsizetype> {};
    QTest::newRow("only a line end") << QByteArray("\n") << qsizetype(200) << QList<qsizetype> {};
    // Without a single message the reader has to be at the beginning before the first call,
    // because the test does not accept an empty page while alPrincipio() is false.
    QTest::newRow("only loose lines")
        << QByteArray("suelto\notro\n") << qsizetype(2) << QList<qsizetype> {};
    // Once "a\nb" is delivered, the reader must already know that just loose lines remain and not
    // promise another page.
    QTest::newRow("loose lines, then a message")
        << QByteArray("suelto\n\nYO|t|a\nb\n") << qsizetype(1) << QList<qsizetype> { 1 };
    QTest::newRow("blank first line")
        << QByteArray("\nYO|t|a\nOTRO|t|b") << qsizetype(1) << QList<qsizetype> { 1, 1 };
    QTest::newRow("first line is a message")
        << QByteArray("YO|t|a\nOTRO|t|b\nc\n") << qsizetype(1) << QList<qsizetype> { 1, 1 };
    QTest::newRow("blank last lines")
        << QByteArray("YO|t|a\n\n\n") << qsizetype(5) << QList<qsizetype> { 1 };
    QTest::newRow("five in pages of two") << QByteArray("YO|t|1\nYO|t|2\nYO|t|3\nYO|t|4\nYO|t|5\n")
                                          << qsizetype(2) << QList<qsizetype> { 2, 2, 1 };

    // Files longer than one read, with lines that run across reads.
    QByteArray largas;
    // Text lengths grow in steps of 997 bytes, from 0 to 38,883, so that line ends fall at many
    // different offsets. Six of the 40 messages (3, 10, 17, 24, 31 and 38) also get a continuation
    // of over 70,000 bytes.
    for (int i = 0; i < 40; ++i) {
        largas += (i % 2 ? "YO|2024-03-05T09:07:41|" : "OTRO|x|")
            + QByteArray(i * 997, 'a' + i % 26) + "\r\n";
        if (i % 7 == 3)
            largas += "sigue " + QByteArray(70000, 'z') + "\nb|c\n";
    }
    QTest::newRow("long lines, one at a time") << largas << qsizetype(1) << QList<qsizetype>(40, 1);
    QTest::newRow("long lines, pages of 7")
        << largas << qsizetype(7) << QList<qsizetype> { 7, 7, 7, 7, 7, 5 };
    QByteArray unaSolaLinea = "YO|t|" + QByteArray(300000, 'x');
    QTest::newRow("one line of 300 kB") << unaSolaLinea << qsizetype(200) << QList<qsizetype> { 1 };
    QByteArray sueltaLarga = QByteArray(200000, 'x') + "\nOTRO|t|fin\n";
    QTest::newRow("long loose line first")
        << sueltaLarga << qsizetype(200) << QList<qsizetype> { 1 };
    QByteArray muchos;
    for (int i = 0; i < 5000; ++i)
        muchos += "YO|2024-03-05T09:07:41|mensaje " + QByteArray::number(i) + "\n";
    QTest::newRow("5,000 short messages") << muchos << qsizetype(200) << QList<qsizetype>(25, 200);
    // 500 messages without a single line feed. Every ninth one, starting with 0, has a second line
    // "sigue".
    QByteArray soloCr;
    for (int i = 0; i < 500; ++i)
        soloCr
            += (i % 2 ? "YO|t|" : "OTRO|t|") + QByteArray::number(i) + (i % 9 ? "\r" : "\rsigue\r");
    QTest::newRow("lines ending in CR alone") << soloCr << qsizetype(7) << QList<qsizetype> {};
    // The length follows the constant, so the line stays beyond the limit if that changes. The
    // test compares with leerConversacion, so both readers have to treat such a line alike and
    // still find the message after it.
    const QByteArray larguisima = "YO|t|" + QByteArray(3 * largoMaximoMensaje, 'x');
    QTest::newRow("a line longer than is read, then one more")
        << larguisima + "\nOTRO|t|fin" << qsizetype(1) << QList<qsizetype> { 1, 1 };
    for (qsizetype pagina : paginas) {
        // addRow() formats like printf, where %d takes an int, hence the cast from the wider
        // qsizetype.
        QTest::addRow("the table's files, pages of %d", int(pagina))
            << QByteArray("YO|2024-03-05T09:07:41|uno\ndos\n\ntres\nOTRO|t|ok\r\nx|y\r\n"
                          "yo|x|hola\nYO||\nYO|t|a\rb\r\r\nc\r\r\nYO|t|ho")
            << pagina << QList<qsizetype> {};
    }
}

// Read from its end a page at a time, a file gives the messages that reading it whole
// gives, in the same order, in pages of the size asked for; then nothing more.
void TestConversacion::desdeElFinal()
{
    QFETCH(QByteArray, contenido);
    QFETCH(qsizetype, pagina);
    QFETCH(QList<qsizetype>, largosDePagina);

    QBuffer archivo(&contenido);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    LectorDesdeElFinal lector(&archivo);
    Mensajes juntos;
    QList<qsizetype> largos;
    for (int vuelta = 0; !lector.alPrincipio(); ++vuelta) {
        // Stops a reader that never reaches the beginning. Each round must deliver a message and
        // each message takes at least one line, so the number of lines limits the rounds.
        QVERIFY(vuelta <= contenido.count('\n') + contenido.count('\r') + 1);
        const Mensajes leidos = lector.anteriores(pagina);
        QVERIFY(!leidos.isEmpty());
        QVERIFY(leidos.size() <= pagina);
        largos << leidos.size();
        // Pages come from the end backwards, so each one goes before what was read earlier; within
        // a page the messages are already in file order.
        juntos = leidos + juntos;
    }
    QVERIFY(lector.anteriores(pagina).isEmpty());
    QCOMPARE(describir(juntos), describir(leerConversacion(contenido)));
    if (!largosDePagina.isEmpty() || juntos.isEmpty())
        QCOMPARE(largos, largosDePagina);
}

// What is sent while the chat is open goes to the transcript directly; the reader stays
// with the file as it was.
void TestConversacion::desdeElFinalNoLeeLoAgregadoDespues()
{
    QByteArray contenido("YO|t|uno\nYO|t|dos\n");
    QBuffer archivo(&contenido);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    LectorDesdeElFinal lector(&archivo);
    // QBuffer works on this very array, so the device grows under the reader. The end must have
    // been fixed when the reader was built, or "tres" would turn up below.
    contenido += "YO|t|tres\n";
    const Mensajes leidos = lector.anteriores(5);
    QCOMPARE(describir(leidos), describir({ mensaje(true, "", "uno"), mensaje(true, "", "dos") }));
    QVERIFY(lector.alPrincipio());
}

void TestConversacion::lineaEscritaSeLeeIgual_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("vuelve");
    // Adds a row whose text must come back unchanged; the rows that change line breaks are written
    // out below.
    auto igual
        = [](const char *nombre, const QString &texto) { QTest::newRow(nombre) << texto << texto; };
    igual("plain", "hola");
    igual("pipes", "a|b|c");
    igual("line breaks and blank lines", "uno\n\ndos\ntres");
    igual("markup", "<b>negrita</b>");
    igual("percent", "100% %1");
    igual("pipes in a later line", "uno\ndos|tres\n|");
    // Typed line breaks are stored as U+2028, so "lunes|10:00|aula 3" does not begin a line of the
    // file and cannot be taken for a record.
    igual("a later line like a record",
        "Horario del examen:\nlunes|10:00|aula 3\nmartes|12:00|aula 5");
    igual("a later line like an own record", "hola\nYO|2024-03-05T09:07:41|no es mío");
    igual("backslashes", "C:\\carpeta\\n\\\\ \\u2028 \\");
    igual("emoji", "👍 🇪🇸 👩🏽‍💻 ❤️");
    igual("line breaks at both ends", "\nmedio\n");
    // A typed U+2028 is the same character that stores a line break, so the two cannot be told
    // apart on reading and both return as a line feed.
    QTest::newRow("a line separator typed") << QStringLiteral("a\u2028b") << "a\nb";
    QTest::newRow("a paragraph separator typed") << QStringLiteral("a\u2029b") << "a\nb";
    QTest::newRow("CR LF line breaks") << "uno\r\ndos\r\n"
                                       << "uno\ndos\n";
    QTest::newRow("lone CR") << "uno\rdos"
                             << "uno\ndos";
}

// Whatever the send stores is one line of the file, and comes back as typed (every line
// break a line feed), with its sender and time stamp, whatever came before it.
void TestConversacion::lineaEscritaSeLeeIgual()
{
    QFETCH(QString, texto);
    QFETCH(QString, vuelve);
    // Whole seconds, because the line stores no more and the time read back is compared for
    // equality.
    const QDateTime hora(QDate(2024, 3, 5), QTime(9, 7, 41));
    for (const bool esPropio : { true, false }) {
        const QString linea = lineaConversacion(esPropio, hora, texto);
        QVERIFY(linea.endsWith(u'\n'));
        // Together with the check above, this puts the one line feed at the very end. A carriage
        // return is ruled out next because the reader would end a line there too.
        QCOMPARE(linea.count(u'\n'), 1);
        QVERIFY(!linea.contains(u'\r'));
        const QStringList partes = linea.chopped(1).split(u'|');
        // At least three parts, not exactly three, since pipes in the text split as well.
        QVERIFY(partes.size() >= 3);
        QCOMPARE(partes.at(0), esPropio ? QStringLiteral("YO") : QStringLiteral("OTRO"));
        QCOMPARE(partes.at(1), QStringLiteral("2024-03-05T09:07:41"));

        // The message before has a line break of its own and another follows, so text that leaked
        // into a neighbour, or took some from it, would show up in the count or the texts.
        const QByteArray archivo = lineaConversacion(true, hora, "antes\nde").toUtf8()
            + linea.toUtf8() + lineaConversacion(false, hora, "después").toUtf8();
        const Mensajes leidos = leerConversacion(archivo);
        QCOMPARE(leidos.size(), 3);
        QCOMPARE(leidos.at(0).texto, QStringLiteral("antes\nde"));
        QCOMPARE(leidos.at(1).texto, vuelve);
        QCOMPARE(leidos.at(1).hora, hora);
        QCOMPARE(leidos.at(1).esPropio, esPropio);
        QCOMPARE(leidos.at(2).texto, QStringLiteral("después"));
    }
}

// Supplies a main() with a QCoreApplication, so the tests need no display. The .moc file is
// included after it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same unit.
QTEST_GUILESS_MAIN(TestConversacion)
#include "tst_conversacion.moc"
