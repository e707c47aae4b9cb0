// SPDX-License-Identifier: GPL-3.0-or-later
#include "decisiones.h"

#include <QtTest>

using Usuarios = QList<DecisionesDeUsuario>;
using Perfiles = QList<PerfilNombrado>;
using Ausentes = QList<QPair<int, PerfilNombrado>>;

namespace {
// Shortens the tables. vez tells profiles of one name apart: 1 is the first from the top, so
// p("Ana", 2) is the second Ana.
PerfilNombrado p(const char *nombre, int vez = 1)
{
    return PerfilNombrado { QString::fromUtf8(nombre), vez };
}

// Own user, two students of one name, one who liked the own user, one who did not.
const QStringList nombres { "Yo", "Ana", "Eva", "Ana", "Luz" };
// Parallel to nombres: dioLike[i] tells whether profile i liked the own user. The first Ana (1)
// and Eva (2) did, the second Ana (3) and Luz (4) did not. Index 0 is the own user.
const QList<bool> dioLike { false, true, true, false, false };
}

// Follows saved decisions through their whole cycle. The JSON is read and written, names in it are
// matched to positions in the profile list, and those positions are turned back into names for
// saving. The last test puts one user's entry back among those of the other own users.
class TestDecisiones : public QObject
{
    Q_OBJECT

private slots:
    void leer_data();
    void leer();
    void escritoSeLeeIgual_data();
    void escritoSeLeeIgual();
    void nombrar_data();
    void nombrar();
    void restaurar_data();
    void restaurar();
    void guardarLoRestaurado_data();
    void guardarLoRestaurado();
    void conDecisionesDeUnUsuario_data();
    void conDecisionesDeUnUsuario();
};

void TestDecisiones::leer_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<Usuarios>("usuarios");

    QTest::newRow("no users") << QByteArray(R"({"formato": 1, "usuarios": []})") << true
                              << Usuarios {};
    // A missing vez must give the same value as an explicit 1, so the first entry equals p("Ana").
    QTest::newRow("vez left out is 1, given is kept")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo",
               "likes": [{"nombre": "Ana"}, {"nombre": "Ana", "vez": 2}],
               "matches": [{"nombre": "Ana", "vez": 2}]}]})")
        << true << Usuarios { { "Yo", { p("Ana"), p("Ana", 2) }, { p("Ana", 2) } } };
    QTest::newRow("likes and matches left out are empty")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo"}]})") << true
        << Usuarios { { "Yo", {}, {} } };
    QTest::newRow("unknown members are ignored")
        << QByteArray(R"({"formato": 1, "nota": "x", "usuarios": [{"nombre": "Yo", "otro": 3,
               "likes": [{"nombre": "Ana", "color": "azul"}]}]})")
        << true << Usuarios { { "Yo", { p("Ana") }, {} } };
    // In a raw string the escapes reach the JSON parser unprocessed, and it is the parser that
    // makes the line break and the NUL. The expected name adds QChar(0) separately because a NUL
    // inside a literal is easily lost.
    QTest::newRow("names with quotes, a line break, NUL and emoji")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Lucía \"Lu\"",
               "likes": [{"nombre": "a\nb\u0000c 👍"}]}]})")
        << true
        << Usuarios { { QStringLiteral("Lucía \"Lu\""),
               { PerfilNombrado { QStringLiteral("a\nb") + QChar(0) + QStringLiteral("c 👍"), 1 } },
               {} } };
    QTest::newRow("two own users, in the file's order")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "B"}, {"nombre": "A",
               "matches": [{"nombre": "C"}]}]})")
        << true << Usuarios { { "B", {}, {} }, { "A", {}, { p("C") } } };

    // The list given with the rejected contents below. leer() does not look at it when valido is
    // false.
    const Usuarios nada;
    QTest::newRow("empty file") << QByteArray() << false << nada;
    QTest::newRow("not JSON") << QByteArray("Yo,Ana\n") << false << nada;
    QTest::newRow("cut short") << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo")")
                               << false << nada;
    QTest::newRow("an array at the top") << QByteArray("[1]") << false << nada;
    QTest::newRow("no formato") << QByteArray(R"({"usuarios": []})") << false << nada;
    // Another format number rejects the file even though the rest looks familiar, so a file with
    // different rules is not half understood.
    QTest::newRow("a later formato")
        << QByteArray(R"({"formato": 2, "usuarios": []})") << false << nada;
    QTest::newRow("formato as text")
        << QByteArray(R"({"formato": "1", "usuarios": []})") << false << nada;
    QTest::newRow("no usuarios") << QByteArray(R"({"formato": 1})") << false << nada;
    // From here on a single bad entry makes the whole file invalid; it is not skipped with the
    // rest kept.
    QTest::newRow("a user that is not an object")
        << QByteArray(R"({"formato": 1, "usuarios": ["Yo"]})") << false << nada;
    QTest::newRow("a user without a name")
        << QByteArray(R"({"formato": 1, "usuarios": [{"likes": []}]})") << false << nada;
    QTest::newRow("likes that are not a list")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo", "likes": "Ana"}]})") << false
        << nada;
    QTest::newRow("a like without a name")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo", "likes": [{"vez": 1}]}]})")
        << false << nada;
    QTest::newRow("a like that is a bare name")
        << QByteArray(R"({"formato": 1, "usuarios": [{"nombre": "Yo", "matches": ["Ana"]}]})")
        << false << nada;
    // vez has to be a whole number from 1 up. "\"2\"" is text, not a number, and 3e10 is whole but
    // beyond a 32-bit int, whose maximum is 2,147,483,647.
    for (const char *vez : { "0", "-1", "1.5", "\"2\"", "3e10" }) {
        QTest::addRow("vez %s", vez)
            << QByteArray(
                   R"({"formato": 1, "usuarios": [{"nombre": "Yo", "likes": [{"nombre": "Ana", "vez": )")
                + vez + "}]}]}"
            << false << nada;
    }
}

void TestDecisiones::leer()
{
    QFETCH(QByteArray, contenido);
    QFETCH(bool, valido);
    QFETCH(Usuarios, usuarios);
    const std::optional<Usuarios> leidos = leerDecisiones(contenido);
    QCOMPARE(leidos.has_value(), valido);
    // The comparison above has ended the test if the optional is empty here, so dereferencing it
    // is valid.
    if (valido)
        QCOMPARE(*leidos, usuarios);
}

void TestDecisiones::escritoSeLeeIgual_data()
{
    QTest::addColumn<Usuarios>("usuarios");
    QTest::newRow("none") << Usuarios {};
    // The first Ana is liked twice on purpose: repeated entries and their order must survive, so
    // the lists may not be treated as sets.
    QTest::newRow("one, with repeated names")
        << Usuarios { { "Yo", { p("Ana"), p("Ana", 2), p("Ana") }, { p("Ana", 2), p("Eva") } } };
    // Covers what JSON has to escape (backslash, quote, control characters), the noncharacter
    // U+FFFF, and an empty name, which is valid as long as the member is there.
    QTest::newRow("two, names of every kind")
        << Usuarios { { QStringLiteral("Lucía \\ \"x\""), { p("a\tb\r\nc") }, {} },
               { QStringLiteral("💬 ") + QChar(0) + QChar(0xFFFF), {}, { p("", 7) } } };
}

void TestDecisiones::escritoSeLeeIgual()
{
    QFETCH(Usuarios, usuarios);
    const QByteArray escrito = escribirDecisiones(usuarios);
    QCOMPARE(leerDecisiones(escrito), std::optional<Usuarios>(usuarios));
    // The documented shape: a readable object with the format's number first.
    QVERIFY(escrito.startsWith("{\n    \"formato\": 1,"));
}

void TestDecisiones::nombrar_data()
{
    QTest::addColumn<QStringList>("entrada");
    QTest::addColumn<Perfiles>("perfiles");
    QTest::newRow("none") << QStringList {} << Perfiles {};
    QTest::newRow("all different")
        << QStringList { "Yo", "Ana", "Eva" } << Perfiles { p("Yo"), p("Ana"), p("Eva") };
    // The second Ana, at index 3, gets vez 2 because one Ana stands above her.
    QTest::newRow("a name twice counts from the top, own user included")
        << nombres << Perfiles { p("Yo"), p("Ana"), p("Eva"), p("Ana", 2), p("Luz") };
    QTest::newRow("same letters, other case: other names")
        << QStringList { "ana", "Ana", "ana" } << Perfiles { p("ana"), p("Ana"), p("ana", 2) };
}

void TestDecisiones::nombrar()
{
    QFETCH(QStringList, entrada);
    QFETCH(Perfiles, perfiles);
    QCOMPARE(nombrarPerfiles(entrada), perfiles);
}

// Names are looked up in nombres, and the results are positions there: Yo 0, first Ana 1, Eva 2,
// second Ana 3, Luz 4. What has no student in that list goes to the two columns of absent ones.
void TestDecisiones::restaurar_data()
{
    QTest::addColumn<Perfiles>("likes");
    QTest::addColumn<Perfiles>("matches");
    QTest::addColumn<QList<int>>("likesRestaurados");
    QTest::addColumn<QList<int>>("matchesRestaurados");
    QTest::addColumn<QList<int>>("nuevos");
    QTest::addColumn<Perfiles>("likesAusentes");
    QTest::addColumn<Ausentes>("matchesAusentes");

    QTest::newRow("nothing saved") << Perfiles {} << Perfiles {} << QList<int> {} << QList<int> {}
                                   << QList<int> {} << Perfiles {} << Ausentes {};
    // Luz appears twice in the likes and gives 4 twice. She and the second Ana have not liked
    // back, so liking them makes no new match.
    QTest::newRow("likes and matches in their order, the second Ana by vez")
        << Perfiles { p("Luz"), p("Ana", 2), p("Eva"), p("Luz") } << Perfiles { p("Eva") }
        << QList<int> { 4, 3, 2, 4 } << QList<int> { 2 } << QList<int> {} << Perfiles {}
        << Ausentes {};
    QTest::newRow("matches keep their order, not the file's")
        << Perfiles { p("Eva"), p("Ana") } << Perfiles { p("Eva"), p("Ana") } << QList<int> { 2, 1 }
        << QList<int> { 2, 1 } << QList<int> {} << Perfiles {} << Ausentes {};
    // Eva and the first Ana have liked back, so both become matches although none was saved. They
    // follow the likes, 2 before 1, and Luz (4) is left out.
    QTest::newRow("liked before, liked back since: new matches in the likes' order")
        << Perfiles { p("Eva"), p("Luz"), p("Ana") } << Perfiles {} << QList<int> { 2, 4, 1 }
        << QList<int> { 2, 1 } << QList<int> { 2, 1 } << Perfiles {} << Ausentes {};
    // A new match appears in both lists: at the end of the matches and in nuevos, which names
    // those not saved before.
    QTest::newRow("a new match after the old ones")
        << Perfiles { p("Ana"), p("Eva") } << Perfiles { p("Eva") } << QList<int> { 1, 2 }
        << QList<int> { 2, 1 } << QList<int> { 1 } << Perfiles {} << Ausentes {};
    QTest::newRow("a match whose student no longer likes back stays")
        << Perfiles {} << Perfiles { p("Ana", 2) } << QList<int> {} << QList<int> { 3 }
        << QList<int> {} << Perfiles {} << Ausentes {};
    // Unlike likes, which keep their repetitions, a student enters the matches once.
    QTest::newRow("a student named twice among the matches is one match")
        << Perfiles {} << Perfiles { p("Eva"), p("Eva") } << QList<int> {} << QList<int> { 2 }
        << QList<int> {} << Perfiles {} << Ausentes {};
    // The number kept with an absent match is how many present matches come before it. "Gone"
    // follows Eva, so 1; the third Ana follows Eva and Ana, so 2, although she was fourth in the
    // saved list.
    QTest::newRow("students gone from the file are kept aside, matches with their place")
        << Perfiles { p("Gone"), p("Eva"), p("Ana", 3) }
        << Perfiles { p("Eva"), p("Gone"), p("Ana"), p("Ana", 3) } << QList<int> { 2 }
        << QList<int> { 2, 1 } << QList<int> {} << Perfiles { p("Gone"), p("Ana", 3) }
        << Ausentes { { 1, p("Gone") }, { 2, p("Ana", 3) } };
    // "Yo" does exist at index 0, but that is the own user. The entry is treated as absent, and so
    // is kept for the next save instead of being lost.
    QTest::newRow("the own user's name is never a student")
        << Perfiles { p("Yo") } << Perfiles { p("Yo") } << QList<int> {} << QList<int> {}
        << QList<int> {} << Perfiles { p("Yo") } << Ausentes { { 0, p("Yo") } };
}

void TestDecisiones::restaurar()
{
    QFETCH(Perfiles, likes);
    QFETCH(Perfiles, matches);
    const DecisionesRestauradas restauradas
        = restaurarDecisiones({ "Yo", likes, matches }, nombrarPerfiles(nombres), dioLike);
    // QTEST compares with the value in the named column of the current row, which saves a QFETCH
    // for each expected list.
    QTEST(restauradas.likes, "likesRestaurados");
    QTEST(restauradas.matches, "matchesRestaurados");
    QTEST(restauradas.matchesNuevos, "nuevos");
    QTEST(restauradas.likesAusentes, "likesAusentes");
    QTEST(restauradas.matchesAusentes, "matchesAusentes");
}

void TestDecisiones::guardarLoRestaurado_data()
{
    QTest::addColumn<Perfiles>("likes");
    QTest::addColumn<Perfiles>("matches");
    // Rows here must not create matches, or the restored state would differ from the saved one.
    // Luz and the second Ana have not liked back, so their likes are fit for this.
    QTest::newRow("all present") << Perfiles { p("Luz"), p("Ana", 2), p("Luz") }
                                 << Perfiles { p("Eva"), p("Ana") };
    // The places are X 0, Y 1, Z 1 and W 2. Y and Z share one, so their order in the list of
    // absent matches has to decide which is written first.
    QTest::newRow("absent matches first, between and last")
        << Perfiles {} << Perfiles { p("X"), p("Eva"), p("Y"), p("Z"), p("Ana"), p("W") };
    QTest::newRow("absent matches only") << Perfiles {} << Perfiles { p("X"), p("Ana", 5) };
}

// What is restored and saved again, nothing decided in between, is the file as it was.
void TestDecisiones::guardarLoRestaurado()
{
    QFETCH(Perfiles, likes);
    QFETCH(Perfiles, matches);
    const Perfiles perfiles = nombrarPerfiles(nombres);
    const DecisionesDeUsuario guardadas { "Yo", likes, matches };
    // Turns names into positions; decisionesParaGuardar below does the reverse and puts the absent
    // entries back in their places.
    const DecisionesRestauradas r = restaurarDecisiones(guardadas, perfiles, dioLike);
    QVERIFY(r.matchesNuevos.isEmpty());
    QCOMPARE(
        decisionesParaGuardar(perfiles, r.likes, r.matches, r.likesAusentes, r.matchesAusentes),
        guardadas);

    // A match made now goes last, after the absent ones too.
    QList<int> conUnoMas = r.matches;
    // 4 is Luz, who is not among the matches of any row. In the second row W has place 2, exactly
    // where Luz now stands among the present ones, and W must still be written first.
    conUnoMas.append(4);
    const DecisionesDeUsuario despues
        = decisionesParaGuardar(perfiles, r.likes, conUnoMas, r.likesAusentes, r.matchesAusentes);
    QCOMPARE(despues.matches, matches + Perfiles { p("Luz") });
}

// conDecisiones takes the entries of all own users and the current one's, and returns the list to
// save. The entry is found by the user's name: b and b2 are both "B" with different likes.
void TestDecisiones::conDecisionesDeUnUsuario_data()
{
    QTest::addColumn<Usuarios>("antes");
    QTest::addColumn<DecisionesDeUsuario>("propias");
    QTest::addColumn<Usuarios>("despues");
    const DecisionesDeUsuario a { "A", { p("x") }, {} };
    const DecisionesDeUsuario b { "B", {}, { p("y") } };
    const DecisionesDeUsuario b2 { "B", { p("z") }, { p("y") } };
    const DecisionesDeUsuario bVacio { "B", {}, {} };
    QTest::newRow("a new own user goes last") << Usuarios { a } << b << Usuarios { a, b };
    // B stays first; removing the old entry and appending the new one would give a, b2.
    QTest::newRow("an own user's entry is replaced where it is")
        << Usuarios { b, a } << b2 << Usuarios { b2, a };
    // An entry with neither likes nor matches is not stored, so clearing the last decision also
    // removes the user from the list.
    QTest::newRow("nothing left: the entry goes") << Usuarios { a, b } << bVacio << Usuarios { a };
    QTest::newRow("nothing and no entry: nothing added")
        << Usuarios { a } << bVacio << Usuarios { a };
}

void TestDecisiones::conDecisionesDeUnUsuario()
{
    QFETCH(Usuarios, antes);
    QFETCH(DecisionesDeUsuario, propias);
    QTEST(conDecisiones(antes, propias), "despues");
}

// This main() makes the tests a program of their own, run without a graphical environment.
QTEST_GUILESS_MAIN(TestDecisiones)
#include "tst_decisiones.moc"
