// SPDX-License-Identifier: GPL-3.0-or-later
#include "teclascompuestas.h"

#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Key presses and releases written as "+FC -41": '+' a press, '-' a release, the virtual
// key in hexadecimal. What comes back are the keys of the releases, in the same writing.
class TestTeclasCompuestas : public QObject
{
    Q_OBJECT

private slots:
    void soltadas_data();
    void soltadas();
};

namespace {
QString hexadecimal(unsigned tecla)
{
    return QString::number(tecla, 16).toUpper();
}

QString soltadasPorElNucleo(const QStringList &pasos)
{
    TeclasCompuestas teclas;
    QStringList soltadas;
    for (const QString &paso : pasos) {
        const unsigned tecla = paso.mid(1).toUInt(nullptr, 16);
        if (paso.startsWith(u'+'))
            teclas.pulsada(tecla);
        else
            soltadas << hexadecimal(teclas.soltada(tecla));
    }
    return soltadas.join(u' ');
}

#ifdef Q_OS_WIN
// The same keys as the messages the event dispatcher hands the filter, with the scan codes
// and flags Wine gives them.
QString soltadasPorElFiltro(const QStringList &pasos)
{
    FiltroTeclasCompuestas filtro;
    QStringList soltadas;
    for (const QString &paso : pasos) {
        MSG msg = {};
        msg.wParam = paso.mid(1).toUInt(nullptr, 16);
        const bool pulsada = paso.startsWith(u'+');
        msg.message = pulsada ? WM_KEYDOWN : WM_KEYUP;
        msg.lParam = pulsada ? 0x00000001 : LPARAM(0xc0000001);
        qintptr resultado = 0;
        if (filtro.nativeEventFilter("windows_generic_MSG", &msg, &resultado))
            return QStringLiteral("the filter took a message for itself");
        if (!pulsada)
            soltadas << hexadecimal(unsigned(msg.wParam));
    }
    return soltadas.join(u' ');
}
#endif
}

void TestTeclasCompuestas::soltadas_data()
{
    QTest::addColumn<QString>("pasos");
    QTest::addColumn<QString>("soltadas");
    // Wine, "´a ´e": the dead key's press never comes, each letter is pressed as no key
    // (FC) and released as its own key.
    QTest::newRow("letras compuestas en Wine") << "-DF +FC -41 -DF +FC -45"
                                               << "DF FC DF FC";
    QTest::newRow("la misma letra dos veces") << "+FC -41 +FC -41"
                                              << "FC FC";
    // Shift, for "´A", is released before the letter.
    QTest::newRow("mayúscula en Wine") << "+10 +FC -10 -41"
                                       << "10 FC";
    QTest::newRow("otra letra pulsada mientras") << "+42 +FC -41 -42"
                                                 << "FC 42";
    // Windows itself presses the dead key and then the letter.
    QTest::newRow("tecla muerta en Windows") << "+BA -BA +41 -41"
                                             << "BA 41";
    QTest::newRow("teclas que se solapan") << "+41 +42 -41 -42"
                                           << "41 42";
    QTest::newRow("repetición") << "+41 +41 +41 -41"
                                << "41";
    QTest::newRow("soltada sin pulsar") << "-41 +FC -FC -45"
                                        << "41 FC 45";
}

void TestTeclasCompuestas::soltadas()
{
    QFETCH(QString, pasos);
    QFETCH(QString, soltadas);
    const QStringList lista = pasos.split(u' ');
    QCOMPARE(soltadasPorElNucleo(lista), soltadas);
#ifdef Q_OS_WIN
    QCOMPARE(soltadasPorElFiltro(lista), soltadas);
#endif
}

QTEST_GUILESS_MAIN(TestTeclasCompuestas)
#include "tst_teclascompuestas.moc"
