// SPDX-License-Identifier: GPL-3.0-or-later
#include "transcripcion.h"

#include <QtTest>

namespace {
// The stretches written out: formatted ones as "[biuse:text]", with a letter for each
// format they have, the others as their text. Line breaks show as "¶".
QString describir(const QList<TramoDeMensaje> &tramos)
{
    // Letters are added in the fixed order b, i, u, s, e, so a format set has one spelling: bold
    // emoji is always "[be:…]". Neighbouring stretches are not joined here, which lets the tests
    // see where tramosDeMensaje splits.
    QString descripcion;
    for (const TramoDeMensaje &tramo : tramos) {
        QString texto = tramo.texto;
        // Only U+2028 becomes "¶". A "\n" left in a stretch would stay as it is and make the row
        // fail.
        texto.replace(QChar::LineSeparator, u'¶');
        QString formatos;
        if (tramo.negrita)
            formatos += u'b';
        if (tramo.cursiva)
            formatos += u'i';
        if (tramo.subrayado)
            formatos += u'u';
        if (tramo.tachado)
            formatos += u's';
        if (tramo.emoji)
            formatos += u'e';
        descripcion += formatos.isEmpty() ? texto : u'[' + formatos + u':' + texto + u']';
    }
    return descripcion;
}
}

// Each test runs once for every row of the function with the same name and "_data". The expected
// texts are in the writing of describir, or are positions counted in the original text.
class TestTranscripcion : public QObject
{
    Q_OBJECT

private slots:
    void tramos_data();
    void tramos();
    void cortes_data();
    void cortes();
    void cortesEntreEtiquetas_data();
    void cortesEntreEtiquetas();
    void enUnaLinea_data();
    void enUnaLinea();
    void dia_data();
    void dia();
};

void TestTranscripcion::tramos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mostrado");

    QTest::newRow("plain") << "hola"
                           << "hola";
    QTest::newRow("bold") << "un <b>examen</b> hoy"
                          << "un [b:examen] hoy";
    // Tags that mean the same give the same format, and neighbours with equal formats come out as
    // one stretch: i and em give "[i:bc]", and s, strike and del give "[s:efg]".
    QTest::newRow("every tag of the list")
        << "<strong>a</strong><i>b</i><em>c</em><u>d</u><s>e</s><strike>f</strike><del>g</del>"
        << "[b:a][i:bc][u:d][s:efg]";
    QTest::newRow("upper case and spaces before >") << "<B >x</B>"
                                                    << "[b:x]";
    QTest::newRow("nested") << "<b>a<i>b</i></b>c"
                            << "[b:a][bi:b]c";
    // Closing b while i is still open ends only the bold, so "b" has both formats and "c" keeps
    // the italics.
    QTest::newRow("overlapping") << "<b>a<i>b</b>c</i>"
                                 << "[b:a][bi:b][i:c]";
    QTest::newRow("line breaks") << "a<br>b<br/>c<BR />d\ne"
                                 << "a¶b¶c¶d¶e";
    // CR LF makes one break, not two; a lone CR and U+2029 make one each.
    QTest::newRow("CR LF and other breaks") << QString::fromUtf8("a\r\nb\rc\u2029d") << "a¶b¶c¶d";
    QTest::newRow("heart") << "te quiero <3"
                           << "te quiero <3";
    // The "<b>" in "a<b>c" has the form of a tag, but nothing closes it, so it stays as text.
    QTest::newRow("comparisons") << "te quiero <3 y 2<5 y a<b>c"
                                 << "te quiero <3 y 2<5 y a<b>c";
    QTest::newRow("unclosed tag") << "<b>todo en negrita"
                                  << "<b>todo en negrita";
    QTest::newRow("closing tag alone") << "fin</b>"
                                       << "fin</b>";
    // A closing tag pairs with the nearest open one of its name. The first "<b>" is left without a
    // partner and shows as typed.
    QTest::newRow("one closed of two opened") << "<b>a<b>b</b>"
                                              << "<b>a[b:b]";
    // b and strong give the same format but do not close each other.
    QTest::newRow("mismatched names stay") << "<b>a</strong>"
                                           << "<b>a</strong>";
    // One attribute is enough to make it text, and its "</b>" then has nothing to close.
    QTest::newRow("tag with attributes") << "<b class=\"x\">a</b>"
                                         << "<b class=\"x\">a</b>";
    // Markup outside the short list of tags comes back character for character, in this row and
    // those down to the script block.
    QTest::newRow("image") << "<img src=\"/etc/passwd\">"
                           << "<img src=\"/etc/passwd\">";
    QTest::newRow("remote image") << "<img src=http://ejemplo.org/x.png/>"
                                  << "<img src=http://ejemplo.org/x.png/>";
    QTest::newRow("link") << "<a href=\"file:///etc\">aquí</a>"
                          << "<a href=\"file:///etc\">aquí</a>";
    QTest::newRow("table") << "<table><tr><td>x</td></tr></table>"
                           << "<table><tr><td>x</td></tr></table>";
    QTest::newRow("style block") << "<style>body{background:url(/dev/zero)}</style>"
                                 << "<style>body{background:url(/dev/zero)}</style>";
    QTest::newRow("script block") << "<script>alert(1)</script>"
                                  << "<script>alert(1)</script>";
    // Entities are not decoded, so "&lt;b&gt;" cannot turn into a tag.
    QTest::newRow("entities") << "&lt;b&gt; &amp; &#60; &nbsp;"
                              << "&lt;b&gt; &amp; &#60; &nbsp;";
    // "<b/>" opens nothing, which leaves the "</b>" alone, and both stay.
    QTest::newRow("self-closed formatting tag") << "<b/>x</b>"
                                                << "<b/>x</b>";
    QTest::newRow("closing line break") << "a</br>b"
                                        << "a</br>b";
    // The outer "<" and the last ">" are text. The inner "<b>" opens, so the bold part is ">x".
    QTest::newRow("tag inside a tag") << "<<b>>x</b>>"
                                      << "<[b:>x]>";
    QTest::newRow("comment") << "<!-- nada -->"
                             << "<!-- nada -->";
    // U+FDD0 and U+FDD1 are the characters QTextDocument uses inside to mark the start and end of
    // a frame, so in a message they are replaced.
    QTest::newRow("frame marks") << QString::fromUtf8("a\uFDD0b\uFDD1c") << "a\uFFFDb\uFFFDc";
    QTest::newRow("empty") << ""
                           << "";
    // Skin tone, variation selector and the two halves of a flag stay in one stretch with their
    // emoji; the spaces between emoji are outside it.
    QTest::newRow("emoji apart") << "hola 👍🏽 y ❤️ 🇪🇸"
                                 << "hola [e:👍🏽] y [e:❤️] [e:🇪🇸]";
    QTest::newRow("emoji in bold") << "<b>a👩‍💻</b>"
                                   << "[b:a][be:👩‍💻]";
    // Tags around nothing give no stretch at all; an empty one would show as "[b:]".
    QTest::newRow("only tags") << "<b></b>"
                               << "";
}

void TestTranscripcion::tramos()
{
    QFETCH(QString, texto);
    QFETCH(QString, mostrado);
    QCOMPARE(describir(tramosDeMensaje(texto)), mostrado);
}

void TestTranscripcion::cortes_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<qsizetype>>("cortes"); // where a break point goes, in the text
    const qsizetype n = tramoSinCortes;
    // 800 characters, but each space starts the count again and no word comes near the limit.
    QTest::newRow("short words") << QString("palabra ").repeated(100) << QList<qsizetype> {};
    QTest::newRow("a word just short enough") << QString(n, u'x') << QList<qsizetype> {};
    const qsizetype p = pasoEntreCortes;
    // The first cut comes after n letters and the next ones every p. The extra letter is needed
    // for the last cut, as none is put at the very end of a word.
    QTest::newRow("a long word") << QString(n + 3 * p + 1, u'x')
                                 << QList<qsizetype> { n, n + p, n + 2 * p, n + 3 * p };
    // The first word is cut at n, but not at n + p, where it ends. The second starts at n + p + 1
    // and is cut after n letters of its own.
    QTest::newRow("a space starts the count again") << QString(n + p, u'x') + u' '
            + QString(n + 1, u'y') << QList<qsizetype> { n, n + p + 1 + n };
    // Surrogate pairs, joiners and variation selectors stay with what they join.
    QTest::newRow("emoji") << QString(n - 1, u'x') + QStringLiteral("👩‍💻❤️")
            + QString(2 * p, u'z')
                           << QList<qsizetype> { n + 4, n + 4 + p, n + 4 + 2 * p };
}

// Where the transcript may break a long word: every so many characters without a space.
void TestTranscripcion::cortes()
{
    QFETCH(QString, texto);
    QFETCH(QList<qsizetype>, cortes);
    const QString mostrado = textoParaTranscripcion(texto);
    // Taking out the zero-width spaces must give back the text, so nothing else was added, lost or
    // changed.
    QCOMPARE(QString(mostrado).remove(QChar(0x200B)), texto);
    QList<qsizetype> encontrados;
    // i walks the shown text and enTexto counts only the characters of the original, so a cut is
    // noted as the number of original characters before it.
    for (qsizetype i = 0, enTexto = 0; i < mostrado.size(); ++i) {
        if (mostrado.at(i) == QChar(0x200B))
            encontrados << enTexto;
        else
            ++enTexto;
    }
    QCOMPARE(encontrados, cortes);
}

void TestTranscripcion::cortesEntreEtiquetas_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("letras"); // the same text without its tags
    QTest::addColumn<QString>("mostrado"); // as describir writes it, without break points
    const qsizetype n = tramoSinCortes;
    // Stretches with equal format are joined even across 3 * n pairs of tags, so one long stretch
    // is expected.
    QTest::newRow("one letter in bold, many times")
        << QStringLiteral("<b>a</b>").repeated(3 * n) << QString(3 * n, u'a')
        << "[b:" + QString(3 * n, u'a') + ']';
    // No stretch is longer than one letter, so a count kept for each stretch would never reach the
    // limit; it has to run on from one to the next.
    QTest::newRow("bold and plain in turn")
        << QStringLiteral("<b>a</b>b").repeated(2 * n) << QStringLiteral("ab").repeated(2 * n)
        << QStringLiteral("[b:a]b").repeated(2 * n);
    // In each round x is bold and italic, y bold, z bold and underlined, and w only underlined,
    // since b closes before u.
    QTest::newRow("nested and overlapping")
        << QStringLiteral("<b><i>x</i>y<u>z</b>w</u>").repeated(n)
        << QStringLiteral("xyzw").repeated(n)
        << QStringLiteral("[bi:x][b:y][bu:z][u:w]").repeated(n);
    // Each line is one letter short of the limit, so there is no cut as long as the break restarts
    // the count. Running on, it would pass the limit in the second line.
    QTest::newRow("a line break tag starts the count again")
        << ("<b>" + QString(n - 1, u'x') + "</b><br>").repeated(3)
        << (QString(n - 1, u'x') + QChar(QChar::LineSeparator)).repeated(3)
        << ("[b:" + QString(n - 1, u'x') + "]¶").repeated(3);
    QTest::newRow("emoji between tags") << QStringLiteral("<i>x👩‍💻</i>").repeated(n)
                                        << QStringLiteral("x👩‍💻").repeated(n)
                                        << QStringLiteral("[i:x][ie:👩‍💻]").repeated(n);
    // The spaces that restart the count stand outside the tags, in stretches of their own.
    QTest::newRow("short words in bold")
        << QStringLiteral("<b>hola</b> ").repeated(n) << QStringLiteral("hola ").repeated(n)
        << QStringLiteral("[b:hola] ").repeated(n);
}

// Break points are counted over the text as it is laid out, across its tags: a message of
// many short formatted stretches breaks where the same letters without tags break, and keeps
// its formatting.
void TestTranscripcion::cortesEntreEtiquetas()
{
    QFETCH(QString, texto);
    QFETCH(QString, letras);
    QFETCH(QString, mostrado);
    const QList<TramoDeMensaje> tramos = tramosDeMensaje(texto);
    QString juntos;
    for (const TramoDeMensaje &tramo : tramos)
        juntos += tramo.texto;
    // The joined stretches must equal the untagged text with its break points, so this checks both
    // the letters and the place of each cut.
    QCOMPARE(juntos, textoParaTranscripcion(letras));
    QCOMPARE(describir(tramos).remove(QChar(0x200B)), mostrado);
}

void TestTranscripcion::enUnaLinea_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("no break") << "Ana Ruiz"
                              << "Ana Ruiz";
    QTest::newRow("line separator") << "Ana\u2028Bel"
                                    << "Ana↵Bel";
    QTest::newRow("paragraph separator") << "Ana\u2029"
                                         << "Ana↵";
    QTest::newRow("CR LF is one break") << "a\r\nb"
                                        << "a↵b";
    // The literal is split because a \x escape takes in all the hexadecimal digits that follow:
    // "\x0B" next to "d", or "\x0C" next to "e", would be read as one longer number.
    QTest::newRow("CR, LF, VT, FF and NEL each") << "a\rb\nc\x0B"
                                                    "d\x0C"
                                                    "e\u0085"
                                                    "f"
                                                 << "a↵b↵c↵d↵e↵f";
    // Neither a tab nor U+202E is a line break, so both pass through unchanged.
    QTest::newRow("tab and bidirectional controls kept") << "a\tb\u202Ec"
                                                         << "a\tb\u202Ec";
}

void TestTranscripcion::enUnaLinea()
{
    QFETCH(QString, texto);
    QFETCH(QString, mostrado);
    QCOMPARE(textoEnUnaLinea(texto), mostrado);
}

void TestTranscripcion::dia_data()
{
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QString>("texto");
    // Must be the same date that dia() passes as today; change both together. A fixed day keeps
    // the results apart from the clock.
    const QDate hoy(2024, 3, 7);
    QTest::newRow("today") << hoy << "Hoy";
    QTest::newRow("yesterday") << hoy.addDays(-1) << "Ayer";
    QTest::newRow("two days ago") << QDate(2024, 3, 5) << "martes, 5 de marzo de 2024";
    QTest::newRow("another year") << QDate(2023, 12, 31) << "domingo, 31 de diciembre de 2023";
    // Only today and the day before have a word of their own; a date ahead is written in full,
    // like the older ones.
    QTest::newRow("tomorrow") << hoy.addDays(1) << "viernes, 8 de marzo de 2024";
}

void TestTranscripcion::dia()
{
    QFETCH(QDate, dia);
    QFETCH(QString, texto);
    QCOMPARE(textoDelDia(dia, QDate(2024, 3, 7)), texto);
}

QTEST_GUILESS_MAIN(TestTranscripcion)
#include "tst_transcripcion.moc"
