// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "apoyo.h"
#include "conversacion.h"
#include "reloj.h"
#include "transcripcion.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

namespace {

QList<MensajeGuardado> leerConversacionDe(const QString &ruta)
{
    return leerConversacion(leerArchivo(ruta));
}

// The time the clock stands at in every test here: "now".
const QDateTime ahora(QDate(2024, 3, 7), QTime(15, 30, 41));

// The transcript's lines. Where the expected line says "[hh:mm]", the line must
// show the time the clock stands at there, which is then written as "[hh:mm]".
QStringList lineas(const QWidget &ventana, const QStringList &esperadas = {})
{
    QString plano = texto(ventana, "txtChat")->toPlainText();
    plano.replace(QChar::LineSeparator, u'\n');
    // The invisible break points in long words are not part of what it reads.
    plano.remove(QChar(0x200B));
    QStringList lista = plano.split(u'\n');
    const QString hora = "[" + ahora.toString("hh:mm") + "]";
    for (int i = 0; i < lista.size(); ++i) {
        const bool esperaAhora
            = esperadas.isEmpty() || (i < esperadas.size() && esperadas[i].startsWith("[hh:mm]"));
        if (esperaAhora && lista[i].startsWith(hora))
            lista[i].replace(0, hora.size(), QStringLiteral("[hh:mm]"));
    }
    return lista;
}

// The colour of each paragraph of the transcript, in order.
QStringList colores(const QWidget &ventana)
{
    QStringList lista;
    for (QTextBlock bloque = texto(ventana, "txtChat")->document()->begin(); bloque.isValid();
         bloque = bloque.next()) {
        if (bloque.text().isEmpty())
            continue;
        lista << bloque.begin().fragment().charFormat().foreground().color().name();
    }
    return lista;
}

// The font weight of the transcript's fragment that reads `trozo`.
int pesoDe(const QWidget &ventana, const QString &trozo)
{
    for (QTextBlock bloque = texto(ventana, "txtChat")->document()->begin(); bloque.isValid();
         bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == trozo)
                return it.fragment().charFormat().fontWeight();
        }
    }
    return -1;
}

// The first and past the last of the messages the transcript shows, told by the numbers
// their texts ("mensaje N") end their first lines in.
std::pair<qsizetype, qsizetype> mostrados(const QWidget &ventana)
{
    static const QRegularExpression numero(QStringLiteral(": mensaje (\\d+)$"));
    const QStringList lista = texto(ventana, "txtChat")->toPlainText().split(u'\n');
    qsizetype primero = -1;
    qsizetype ultimo = -1;
    for (const QString &linea : lista) {
        const QRegularExpressionMatch encontrado = numero.match(linea);
        if (encontrado.hasMatch()) {
            ultimo = encontrado.captured(1).toLongLong();
            if (primero < 0)
                primero = ultimo;
        }
    }
    return { primero, ultimo + 1 };
}

const QString azul = QColor(QStringLiteral("blue")).name();
const QString verde = QColor(QStringLiteral("green")).name();
const QString gris = QColor(QStringLiteral("gray")).name();
}

class TestChatWindow : public PruebaAislada
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formulario();
    void formularioConservaNombre();
    void cabecera_data();
    void cabecera();
    void enviar_data();
    void enviar();
    void mensajeVacioSeIgnora();
    void primerMensajeCreaElArchivo();
    void historial();
    void historialConSignosEnElNombre();
    void lineaRotaNoSePega();
    void archivoSoloDeEscritura();
    void dosVentanasDeUnPar_data();
    void dosVentanasDeUnPar();
    void historialLargo_data();
    void historialLargo();
    void historialMasLargoQueLaTranscripcion_data();
    void historialMasLargoQueLaTranscripcion();
    void extremosDeLaConversacion();
    void seleccionQueSeConserva();
    void vuelveComoSeEnvio_data();
    void vuelveComoSeEnvio();
    void copiaComoSeEnvio_data();
    void copiaComoSeEnvio();
    void marcadoHostil_data();
    void marcadoHostil();
    void formatosPermitidos();
    void foco_data();
    void foco();
    void tabulador();
    void lineasDeDia();
    void emojiEnColor();

private:
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
};

void TestChatWindow::init()
{
    PruebaAislada::init();
    Reloj::fijar(ahora);
}

void TestChatWindow::cleanup()
{
    Reloj::soltar();
    PruebaAislada::cleanup();
}

void TestChatWindow::formulario()
{
    QDialog dialogo;
    Ui::ChatWindow ui;
    ui.setupUi(&dialogo);
    QCOMPARE(dialogo.objectName(), QStringLiteral("ChatWindow"));
    QCOMPARE(dialogo.size(), QSize(500, 400));
    QCOMPARE(dialogo.windowTitle(), QStringLiteral("Chat"));
    QVERIFY(dialogo.styleSheet().isEmpty());
    QCOMPARE(dialogo.layout(), ui.verticalLayout);
    QCOMPARE(ui.verticalLayout->count(), 4);
    QCOMPARE(ui.verticalLayout->itemAt(0)->widget(), ui.labelNombre);
    QCOMPARE(ui.verticalLayout->itemAt(1)->widget(), ui.labelCarrera);
    QCOMPARE(ui.verticalLayout->itemAt(2)->widget(), ui.txtChat);
    QCOMPARE(ui.verticalLayout->itemAt(3)->layout(), ui.horizontalLayout);
    QCOMPARE(ui.horizontalLayout->itemAt(0)->widget(), ui.txtMensaje);
    QCOMPARE(ui.horizontalLayout->itemAt(1)->widget(), ui.btnEnviar);

    QCOMPARE(ui.labelNombre->styleSheet(), QStringLiteral("font-weight: bold; font-size: 14pt;"));
    QVERIFY(ui.labelNombre->text().isEmpty());
    QVERIFY(ui.labelCarrera->text().isEmpty());
    QVERIFY(ui.labelCarrera->styleSheet().isEmpty());
    QVERIFY(ui.txtChat->isReadOnly());
    QVERIFY(!ui.txtMensaje->isReadOnly());
    QVERIFY(ui.txtChat->toPlainText().isEmpty());
    QCOMPARE(ui.txtChat->document()->defaultFont().family(), QFont().family());
    QCOMPARE(ui.txtChat->document()->blockCount(), 1);
    QCOMPARE(ui.txtChat->document()->begin().charFormat().fontFamilies().toStringList(),
        QStringList { "MS Shell Dlg 2" });
    QCOMPARE(ui.txtMensaje->maximumSize(), QSize(16777215, 80));
    QCOMPARE(ui.btnEnviar->minimumSize(), QSize(0, 80));
    QCOMPARE(ui.btnEnviar->text(), QStringLiteral("Enviar"));

    // Whatever the size, the field stays low and the button tall.
    for (const QSize tamano : { QSize(500, 400), QSize(900, 900), QSize(320, 260) }) {
        dialogo.resize(tamano);
        dialogo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
        QTRY_COMPARE(dialogo.size(), tamano);
        QVERIFY(ui.txtMensaje->height() <= 80);
        QVERIFY(ui.btnEnviar->height() >= 80);
        QVERIFY(ui.txtMensaje->width() > ui.btnEnviar->width());
    }
    dialogo.hide();
}

void TestChatWindow::formularioConservaNombre()
{
    QDialog dialogo;
    dialogo.setObjectName("otro");
    Ui::ChatWindow ui;
    ui.setupUi(&dialogo);
    QCOMPARE(dialogo.objectName(), QStringLiteral("otro"));
    QCOMPARE(ui.btnEnviar->text(), QStringLiteral("Enviar"));
}

void TestChatWindow::cabecera_data()
{
    QTest::addColumn<QString>("carrera");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("with a degree") << "Medicina"
                                   << "Carrera: Medicina";
    QTest::newRow("empty degree") << ""
                                  << "Carrera: ";
}

void TestChatWindow::cabecera()
{
    QFETCH(QString, carrera);
    QFETCH(QString, etiqueta);
    const Usuario otra(QStringLiteral("Ana Ruiz"), carrera, 21, true, QString());
    ChatWindow chat(&yo, &otra);
    QCOMPARE(chat.windowTitle(), QStringLiteral("Chat con Ana Ruiz"));
    QCOMPARE(chat.size(), QSize(500, 400));
    QCOMPARE(::etiqueta(chat, "labelNombre")->text(), QStringLiteral("Chat con: Ana Ruiz"));
    QCOMPARE(::etiqueta(chat, "labelCarrera")->text(), etiqueta);
    QCOMPARE(chat.archivo(), QStringLiteral("chat_ana_ruiz_bb_cc.txt"));
    QVERIFY(texto(chat, "txtChat")->toPlainText().isEmpty());
}

void TestChatWindow::enviar_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QStringList>("mostrado");
    QTest::addColumn<QString>("guardado");

    QTest::newRow("blanks around are trimmed")
        << "  hola  " << QStringList { "[hh:mm] Tú: hola" } << "hola";
    QTest::newRow("line breaks show") << "\n uno\ndos \n"
                                      << QStringList { "[hh:mm] Tú: uno", "dos" } << "uno\ndos";
    QTest::newRow("markup is rendered, stored as typed")
        << "<b>negrita</b> y más" << QStringList { "[hh:mm] Tú: negrita y más" }
        << "<b>negrita</b> y más";
    QTest::newRow("percent signs shown as written")
        << "100% %1 %3" << QStringList { "[hh:mm] Tú: 100% %1 %3" } << "100% %1 %3";
    QTest::newRow("pipes") << "a|b" << QStringList { "[hh:mm] Tú: a|b" } << "a|b";
}

void TestChatWindow::enviar()
{
    QFETCH(QString, escrito);
    QFETCH(QStringList, mostrado);
    QFETCH(QString, guardado);

    ChatWindow chat(&yo, &ana);
    ::enviar(chat, escrito);

    QCOMPARE(lineas(chat), mostrado);
    QCOMPARE(colores(chat), QStringList { azul });
    QVERIFY(texto(chat, "txtMensaje")->toPlainText().isEmpty());

    const QList<MensajeGuardado> enArchivo = leerConversacionDe(chat.archivo());
    QCOMPARE(enArchivo.size(), 1);
    QCOMPARE(enArchivo.first().texto, guardado);
    QVERIFY(enArchivo.first().esPropio);

    if (escrito.startsWith(u'<'))
        QCOMPARE(pesoDe(chat, QStringLiteral("negrita")), int(QFont::Bold));
}

void TestChatWindow::mensajeVacioSeIgnora()
{
    ChatWindow chat(&yo, &ana);
    ::enviar(chat, QStringLiteral("  \n\t \n "));
    QVERIFY(texto(chat, "txtChat")->toPlainText().isEmpty());
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("  \n\t \n "));
    QVERIFY(!QFile::exists(chat.archivo()));
}

void TestChatWindow::primerMensajeCreaElArchivo()
{
    ChatWindow chat(&yo, &ana);
    QCOMPARE(chat.archivo(), QStringLiteral("chat_aa_dd_bb_cc.txt"));
    QVERIFY(!QFile::exists(chat.archivo()));
    ::enviar(chat, QStringLiteral("Hola, ¿cómo estás?"));

    const QByteArray contenido = leerArchivo(chat.archivo());
    static const QRegularExpression forma(
        QStringLiteral("^YO\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\|Hola, ¿cómo estás\\?$"));
    QVERIFY2(contenido.endsWith(finDeLinea)
            && forma.match(QString::fromUtf8(contenido.chopped(finDeLinea.size()))).hasMatch(),
        contenido.constData());
    QVERIFY(!contenido.startsWith("\xEF\xBB\xBF"));
    const QDateTime hora
        = QDateTime::fromString(QString::fromUtf8(contenido.mid(3, 19)), Qt::ISODate);
    // Read once from the clock: the file holds the second the transcript shows the minute of.
    QCOMPARE(hora, ahora);
    QCOMPARE(lineas(chat).last(), QStringLiteral("[hh:mm] Tú: Hola, ¿cómo estás?"));
}

void TestChatWindow::historial()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt",
        "YO|2024-03-05T09:07:41|hola\r\n"
        "OTRO|2024-03-05T21:15:00|¿qué tal?\r\n"
        "basura antes\r\n"
        "yo|2024-03-05T21:16:00|en minúsculas es la otra persona\r\n"
        "YO|2024-03-05T21:17:00|uno|dos\r\n"
        "YO|2024-03-05T21:18:00|primera línea\r\n"
        "segunda línea\r\n"
        "YO||\r\n"
        "OTRO|no es una hora|<i>cursiva</i>\r\n");
    ChatWindow chat(&yo, &ana);
    QStringList esperadas { "martes, 5 de marzo de 2024", "[09:07] Tú: hola",
        "[21:15] Aa Dd: ¿qué tal?", "basura antes",
        "[21:16] Aa Dd: en minúsculas es la otra persona", "[21:17] Tú: uno|dos",
        "[21:18] Tú: primera línea", "segunda línea", "[--:--] Tú: ", "[--:--] Aa Dd: cursiva" };
    QCOMPARE(lineas(chat, esperadas), esperadas);
    QCOMPARE(colores(chat), (QStringList { gris, azul, verde, verde, azul, azul, azul, verde }));

    // The other side opens the same file: the name does not depend on who is who.
    ChatWindow alReves(&ana, &yo);
    QCOMPARE(alReves.archivo(), chat.archivo());
}

void TestChatWindow::historialConSignosEnElNombre()
{
    const Usuario raro(QStringLiteral("Ana %1 %3"), QStringLiteral("X"), 20, true, QString());
    ChatWindow primero(&yo, &raro);
    escribirArchivo(primero.archivo(), "OTRO|2024-03-05T10:00:00|hola %2\n");
    ChatWindow chat(&yo, &raro);
    const QStringList esperadas { "martes, 5 de marzo de 2024", "[10:00] Ana %1 %3: hola %2" };
    QCOMPARE(lineas(chat, esperadas), esperadas);
}

void TestChatWindow::lineaRotaNoSePega()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt", "YO|2024-03-05T09:07:41|a medio escri");
    ChatWindow chat(&yo, &ana);
    const QStringList esperadas { "martes, 5 de marzo de 2024", "[09:07] Tú: a medio escri" };
    QCOMPARE(lineas(chat, esperadas), esperadas);
    ::enviar(chat, QStringLiteral("siguiente"));
    const QByteArray contenido = leerArchivo(chat.archivo());
    QVERIFY2(contenido.startsWith("YO|2024-03-05T09:07:41|a medio escri" + finDeLinea + "YO|"),
        contenido.constData());
    QVERIFY(contenido.endsWith("|siguiente" + finDeLinea));
    QCOMPARE(contenido.count('\n'), 2);
    QCOMPARE(contenido.count('\r'), finDeLinea.count('\r') * 2);
}

void TestChatWindow::archivoSoloDeEscritura()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt", "YO|2024-03-05T09:07:41|antes\n");
    QFile archivo("chat_aa_dd_bb_cc.txt");
#ifdef Q_OS_WIN
    QSKIP("Windows cannot keep a file's owner from reading it through its attributes");
#endif
    QVERIFY(archivo.setPermissions(QFileDevice::WriteOwner));
    if (archivo.open(QIODevice::ReadOnly))
        QSKIP("this user reads the file whatever its permissions (root)");

    ChatWindow chat(&yo, &ana);
    RespondedorModales modales;
    ::enviar(chat, QStringLiteral("después"));
    QVERIFY(modales.cajas.isEmpty());
    QVERIFY(archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(textosDe(leerConversacionDe(chat.archivo())), (QStringList { "antes", "después" }));
}

void TestChatWindow::dosVentanasDeUnPar_data()
{
    QTest::addColumn<bool>("delOtroLado");
    QTest::addColumn<int>("cuantos");
    QTest::addColumn<bool>("conHistorial");
    QTest::newRow("one side twice, after a stored message") << false << 6 << true;
    QTest::newRow("both sides, many messages, some of several lines") << true << 200 << false;
}

// Two windows of one pair, sending by turns into one file: one line per message, in the
// order sent (line breaks stored as U+2028), and each window shows the history as it was
// when it opened, then its own messages.
void TestChatWindow::dosVentanasDeUnPar()
{
    QFETCH(bool, delOtroLado);
    QFETCH(int, cuantos);
    QFETCH(bool, conHistorial);
    const QByteArray historial = conHistorial ? "OTRO|2024-03-05T09:00:00|antes\n" : "";
    if (conHistorial)
        escribirArchivo("chat_aa_dd_bb_cc.txt", historial);
    ChatWindow una(&yo, &ana);
    ChatWindow otra(delOtroLado ? &ana : &yo, delOtroLado ? &yo : &ana);
    QCOMPARE(otra.archivo(), una.archivo());

    QStringList enviados;
    QStringList vistos[2];
    for (int i = 0; i < 2; ++i) {
        if (conHistorial)
            vistos[i] << QStringLiteral("martes, 5 de marzo de 2024")
                      << QStringLiteral("[09:00] Aa Dd: antes") << QStringLiteral("Hoy");
    }
    for (int i = 0; i < cuantos; ++i) {
        const QString texto = i % 10 == 9 ? QStringLiteral("mensaje %1\nsigue").arg(i)
                                          : QStringLiteral("mensaje %1").arg(i);
        ::enviar(i % 2 ? otra : una, texto);
        enviados << texto;
        vistos[i % 2] << ("[hh:mm] Tú: " + texto).split(u'\n');
    }

    // After the stored history, as it was, the lines the windows appended.
    const QByteArray contenido = leerArchivo(una.archivo());
    QVERIFY(contenido.startsWith(historial));
    const QStringList guardadas
        = QString::fromUtf8(contenido.mid(historial.size())).split(QString::fromLatin1(finDeLinea));
    QCOMPARE(guardadas.size(), enviados.size() + 1);
    QVERIFY(guardadas.last().isEmpty());
    for (qsizetype i = 0; i < enviados.size(); ++i) {
        const QString guardado = QString(enviados[i]).replace(u'\n', QChar::LineSeparator);
        QVERIFY2(lineaGuardada(guardado).match(guardadas[i]).hasMatch(), qPrintable(guardadas[i]));
    }
    QCOMPARE(textosDe(leerConversacionDe(una.archivo())),
        (conHistorial ? QStringList { "antes" } : QStringList {}) + enviados);
    QCOMPARE(lineas(una, vistos[0]), vistos[0]);
    QCOMPARE(lineas(otra, vistos[1]), vistos[1]);
}

// A long history opens on its latest messages, at the bottom; each scroll to the top adds
// the page before without moving what the user reads, until the transcript holds every
// message of the file in order, exactly as one built message by message.
void TestChatWindow::historialLargo_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("largoExtra");
    QTest::addColumn<int>("mensajesPorDia"); // 0: all on one day long ago
    const int pagina = int(ChatWindow::mensajesPorPagina);
    QTest::newRow("three pages and a bit") << pagina * 3 + 57 << 0 << 0;
    // Longer than the reads the file is taken in, with long messages across them.
    QTest::newRow("a file of many reads") << 1500 << 20000 << 0;
    // Days that end inside pages and across them, the last one today.
    QTest::newRow("days up to today, shorter than a page") << pagina * 3 + 57 << 0 << 70;
    QTest::newRow("days up to today, longer than a page") << pagina * 4 + 3 << 0 << 330;
    QTest::newRow("a day a page") << pagina * 3 << 0 << pagina;
}

void TestChatWindow::historialLargo()
{
    QFETCH(int, total);
    QFETCH(int, largoExtra);
    QFETCH(int, mensajesPorDia);
    const QDate hoy = Reloj::hoy();
    QByteArray archivo;
    for (int i = 0; i < total; ++i) {
        QByteArray texto = i % 50 == 7 ? "línea <b>" + QByteArray::number(i) + "</b>\r\nsigue"
                                       : "mensaje " + QByteArray::number(i);
        if (largoExtra > 0 && i % 100 == 3)
            texto += QByteArray(largoExtra / 2, 'x') + "\n" + QByteArray(largoExtra / 2, 'y');
        const QDate dia
            = mensajesPorDia ? hoy.addDays((i - total + 1) / mensajesPorDia) : QDate(2024, 3, 5);
        const QByteArray hora = QDateTime(dia, QTime(9, 7, 41)).toString(Qt::ISODate).toUtf8();
        archivo += (i % 3 ? "YO|" : "OTRO|") + hora + '|' + texto + "\r\n";
    }
    // Built before the file exists, so it starts empty and shows only what it is given.
    ChatWindow referencia(&yo, &ana);
    escribirArchivo("chat_aa_dd_bb_cc.txt", archivo);
    const QList<MensajeGuardado> mensajes = leerConversacion(archivo);
    QCOMPARE(mensajes.size(), total);
    for (const MensajeGuardado &mensaje : mensajes)
        referencia.agregarMensaje(mensaje.texto, mensaje.esPropio, mensaje.hora);

    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QTextEdit *transcripcion = texto(chat, "txtChat");
    if (mensajesPorDia > int(ChatWindow::mensajesPorPagina))
        QVERIFY(!lineas(chat).contains(QStringLiteral("Hoy")));
    QScrollBar *barra = transcripcion->verticalScrollBar();
    QTRY_VERIFY(barra->maximum() > 0);
    QTRY_COMPARE(barra->value(), barra->maximum());
    QVERIFY(chat.quedanMensajesAnteriores());
    // The plain text: lineas() would take the stored 09:07 for the current time at 09:07.
    QCOMPARE(transcripcion->toPlainText().section(u'\n', -1),
        QStringLiteral("[09:07] Tú: mensaje %1").arg(total - 1));
    QVERIFY(lineas(chat).size() < lineas(referencia).size());

    // Where the first message shown sits on the screen: the page before goes in above it
    // and leaves it there (a day line above it may go, the page holding that day's start).
    auto enPantalla = [transcripcion, barra](const QString &texto) {
        QTextBlock bloque = transcripcion->document()->firstBlock();
        while (bloque.isValid() && bloque.text() != texto)
            bloque = bloque.next();
        return transcripcion->document()->documentLayout()->blockBoundingRect(bloque).top()
            - barra->value();
    };
    for (int vuelta = 0; chat.quedanMensajesAnteriores(); ++vuelta) {
        QVERIFY(vuelta <= total / ChatWindow::mensajesPorPagina);
        QTextBlock primero = transcripcion->document()->firstBlock();
        while (!primero.text().startsWith(u'['))
            primero = primero.next();
        const QString leido = primero.text();
        // Where it shows once the view reaches the top, before the page comes in.
        const qreal antes = enPantalla(leido) + barra->value() - barra->minimum();
        barra->setValue(barra->minimum());
        QCOMPARE(enPantalla(leido), antes);
        QTest::qWait(20);
        QCOMPARE(enPantalla(leido), antes);
        QCOMPARE(transcripcion->cursorForPosition(QPoint(1, int(antes) + 1)).block().text(), leido);
    }
    QCOMPARE(lineas(chat), lineas(referencia));
    QCOMPARE(colores(chat), colores(referencia));
    QCOMPARE(transcripcion->toHtml(), texto(referencia, "txtChat")->toHtml());

    // Sending still goes at the end.
    ::enviar(chat, QStringLiteral("lo último"));
    QCOMPARE(lineas(chat).last(), QStringLiteral("[hh:mm] Tú: lo último"));
    QCOMPARE(leerConversacionDe(chat.archivo()).size(), total + 1);
    chat.close();
}

// A history longer than the transcript holds: scrolled to the top page after page, and
// back to the end, the view never moves, and at either end the transcript reads as a window
// given just those messages would. A message added while the end is out of sight waits
// there without moving the view. Which run of messages each step shows, and its day lines,
// is tested on PaginasDeConversacion (tst_paginasconversacion, recorrido).
void TestChatWindow::historialMasLargoQueLaTranscripcion_data()
{
    QTest::addColumn<int>("mensajesPorDia"); // 0: all on one day
    QTest::addColumn<int>("sinHoraCada"); // one message in so many has no time stamp; 0: none
    const int pagina = int(ChatWindow::mensajesPorPagina);
    QTest::newRow("one day") << 0 << 0;
    QTest::newRow("days that end inside pages and across them") << 130 << 0;
    QTest::newRow("a day a page") << pagina << 0;
    QTest::newRow("some without a time stamp") << 130 << 37;
}

void TestChatWindow::historialMasLargoQueLaTranscripcion()
{
    QFETCH(int, mensajesPorDia);
    QFETCH(int, sinHoraCada);
    const qsizetype pagina = ChatWindow::mensajesPorPagina;
    const qsizetype total = ChatWindow::mensajesEnLaTranscripcion + pagina * 3 + 57;
    const QDate primerDia(2024, 3, 5);
    QByteArray archivo;
    for (qsizetype i = 0; i < total; ++i) {
        const QDate dia = primerDia.addDays(mensajesPorDia ? i / mensajesPorDia : 0);
        const QByteArray hora = sinHoraCada && i % sinHoraCada == 5
            ? QByteArray()
            : QDateTime(dia, QTime(9, 7, 41)).toString(Qt::ISODate).toUtf8();
        QByteArray texto = "mensaje " + QByteArray::number(i);
        if (i % 50 == 7)
            texto += "\r\nsigue";
        archivo += (i % 3 ? "YO|" : "OTRO|") + hora + '|' + texto + "\r\n";
    }
    escribirArchivo("chat_aa_dd_bb_cc.txt", archivo);
    QList<MensajeGuardado> mensajes = leerConversacion(archivo);
    QCOMPARE(mensajes.size(), total);
    // Windows given the messages they show, of a pair without a file.
    const Usuario otro(QStringLiteral("Zz Zz"), QStringLiteral("Derecho"), 23, false, QString());
    auto igualQue = [&](qsizetype desde, qsizetype hasta) {
        auto ventana = std::make_unique<ChatWindow>(&otro, &ana);
        for (qsizetype i = desde; i < hasta; ++i)
            ventana->agregarMensaje(
                mensajes.at(i).texto, mensajes.at(i).esPropio, mensajes.at(i).hora);
        return texto(*ventana, "txtChat")->toHtml();
    };

    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QTextEdit *transcripcion = texto(chat, "txtChat");
    QScrollBar *barra = transcripcion->verticalScrollBar();
    QTRY_VERIFY(barra->maximum() > 0);
    QTRY_COMPARE(barra->value(), barra->maximum());
    auto [desde, hasta] = mostrados(chat);
    QCOMPARE(desde, total - pagina);
    QCOMPARE(hasta, total);
    auto enPantalla = [transcripcion, barra](const QString &texto) {
        QTextBlock bloque = transcripcion->document()->firstBlock();
        while (bloque.isValid() && bloque.text() != texto)
            bloque = bloque.next();
        return transcripcion->document()->documentLayout()->blockBoundingRect(bloque).top()
            - barra->value();
    };

    while (chat.quedanMensajesAnteriores()) {
        QTextBlock primero = transcripcion->document()->firstBlock();
        while (!primero.text().startsWith(u'['))
            primero = primero.next();
        const QString leido = primero.text();
        const qreal antes = enPantalla(leido) + barra->value() - barra->minimum();
        barra->setValue(barra->minimum());
        QCOMPARE(enPantalla(leido), antes);
        QTest::qWait(20);
        QCOMPARE(enPantalla(leido), antes);
    }
    std::tie(desde, hasta) = mostrados(chat);
    QCOMPARE(desde, 0);
    // The transcript's end left as its start came in.
    QVERIFY(hasta < total);
    QVERIFY(chat.quedanMensajesSiguientes());
    if (!sinHoraCada)
        QCOMPARE(transcripcion->toHtml(), igualQue(desde, hasta));

    // Added while the end is out of the transcript: nothing it shows moves.
    const QStringList arriba = lineas(chat);
    const qreal primeroEnPantalla = enPantalla(transcripcion->document()->firstBlock().text());
    const QDateTime despues(primerDia.addDays(total), QTime(10, 0));
    chat.agregarMensaje(QStringLiteral("mensaje %1").arg(total), true, despues);
    mensajes << MensajeGuardado { true, despues, QStringLiteral("mensaje %1").arg(total) };
    QCOMPARE(lineas(chat), arriba);
    QCOMPARE(enPantalla(transcripcion->document()->firstBlock().text()), primeroEnPantalla);

    while (chat.quedanMensajesSiguientes()) {
        const QString leido = transcripcion->document()->lastBlock().text();
        const qreal antes = enPantalla(leido) + barra->value() - barra->maximum();
        barra->setValue(barra->maximum());
        QCOMPARE(enPantalla(leido), antes);
        QTest::qWait(20);
        QCOMPARE(enPantalla(leido), antes);
    }
    std::tie(desde, hasta) = mostrados(chat);
    QCOMPARE(hasta, mensajes.size());
    if (!sinHoraCada)
        QCOMPARE(transcripcion->toHtml(), igualQue(desde, hasta));

    // Sent at the end, it goes there, and the view follows it once at the end.
    barra->setValue(barra->maximum());
    ::enviar(chat, QStringLiteral("lo último"));
    QCOMPARE(lineas(chat).last(), QStringLiteral("[hh:mm] Tú: lo último"));
    QTRY_COMPARE(barra->value(), barra->maximum());
    chat.close();
}

// In a long conversation Home and End, with Ctrl or without, reach its first and its newest
// message in one press, wherever the transcript stands; a message sent while the user reads
// far above takes the view to itself.
void TestChatWindow::extremosDeLaConversacion()
{
    const qsizetype total = 6000;
    QByteArray archivo;
    for (qsizetype i = 0; i < total; ++i)
        archivo += (i % 3 ? "YO|2024-03-05T09:07:41|mensaje " : "OTRO|2024-03-05T09:07:41|mensaje ")
            + QByteArray::number(i) + "\n";
    escribirArchivo("chat_aa_dd_bb_cc.txt", archivo);
    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QTextEdit *transcripcion = texto(chat, "txtChat");
    QScrollBar *barra = transcripcion->verticalScrollBar();
    auto alPrincipio = [&] {
        return mostrados(chat).first == 0 && barra->value() == barra->minimum()
            && !chat.quedanMensajesAnteriores();
    };
    auto alFinal = [&](qsizetype fin) {
        return mostrados(chat).second == fin && barra->value() == barra->maximum()
            && !chat.quedanMensajesSiguientes();
    };
    QTRY_VERIFY(alFinal(total));

    QTest::keyClick(transcripcion, Qt::Key_Home, Qt::ControlModifier);
    QTRY_VERIFY(alPrincipio());
    QTest::qWait(20);
    QVERIFY(alPrincipio());
    QTest::keyClick(transcripcion, Qt::Key_End);
    QTRY_VERIFY(alFinal(total));
    QTest::keyClick(transcripcion, Qt::Key_Home);
    QTRY_VERIFY(alPrincipio());
    QTest::keyClick(transcripcion, Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY(alFinal(total));

    // From the middle, a page scrolled up at a time.
    for (int i = 0; i < 12; ++i)
        barra->setValue(barra->minimum());
    QVERIFY(mostrados(chat).second < total);
    ::enviar(chat, QStringLiteral("mensaje 6000"));
    QTRY_VERIFY(alFinal(total + 1));
    QCOMPARE(lineas(chat).last(), QStringLiteral("[hh:mm] Tú: mensaje 6000"));
    QTest::keyClick(transcripcion, Qt::Key_Home, Qt::ControlModifier);
    QTRY_VERIFY(alPrincipio());
    QTest::keyClick(transcripcion, Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY(alFinal(total + 1));
    chat.close();
}

// Text selected in the transcript stays selected, and is copied whole, however far the
// user scrolls away from it.
void TestChatWindow::seleccionQueSeConserva()
{
    const qsizetype total
        = ChatWindow::mensajesEnLaTranscripcion + ChatWindow::mensajesPorPagina * 3;
    QByteArray archivo;
    for (qsizetype i = 0; i < total; ++i)
        archivo += "YO|2024-03-05T09:07:41|mensaje " + QByteArray::number(i) + '\n';
    escribirArchivo("chat_aa_dd_bb_cc.txt", archivo);
    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QTextEdit *transcripcion = texto(chat, "txtChat");
    QScrollBar *barra = transcripcion->verticalScrollBar();
    QTRY_VERIFY(barra->maximum() > 0);
    QTRY_COMPARE(barra->value(), barra->maximum());

    // The last two messages, as a drag over them selects them.
    QTextCursor seleccion(transcripcion->document());
    seleccion.movePosition(QTextCursor::End);
    seleccion.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
    seleccion.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    transcripcion->setTextCursor(seleccion);
    const QString seleccionado = QStringLiteral("[09:07] Tú: mensaje %1\n[09:07] Tú: mensaje %2")
                                     .arg(total - 2)
                                     .arg(total - 1);
    QCOMPARE(transcripcion->textCursor().selection().toPlainText(), seleccionado);

    while (chat.quedanMensajesAnteriores()) {
        barra->setValue(barra->minimum());
        QCoreApplication::processEvents();
    }
    QCOMPARE(transcripcion->textCursor().selection().toPlainText(), seleccionado);
    transcripcion->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), seleccionado);
}

void TestChatWindow::vuelveComoSeEnvio_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QStringList>("mostrado");
    QTest::newRow("pipes in a later line")
        << "Horario del examen:\nlunes|10:00|aula 3\nmartes|12:00|aula 5"
        << QStringList { "Tú: Horario del examen:", "lunes|10:00|aula 3", "martes|12:00|aula 5" };
    QTest::newRow("a later line like an own record")
        << "mira:\nYO|2024-03-05T09:07:41|esto"
        << QStringList { "Tú: mira:", "YO|2024-03-05T09:07:41|esto" };
    QTest::newRow("backslashes") << "C:\\temp\\nuevo \\\\ \\n"
                                 << QStringList { "Tú: C:\\temp\\nuevo \\\\ \\n" };
    QTest::newRow("a line separator typed")
        << QStringLiteral("uno\u2028dos") << QStringList { "Tú: uno", "dos" };
    QTest::newRow("blank lines inside")
        << "uno\n\n\ndos" << QStringList { "Tú: uno", "", "", "dos" };
    QTest::newRow("emoji") << "👍 🇪🇸 👩🏽‍💻 ❤️"
                           << QStringList { "Tú: 👍 🇪🇸 👩🏽‍💻 ❤️" };
    QTest::newRow("markup as typed")
        << "te quiero <3 y 2<5 y a<b>c" << QStringList { "Tú: te quiero <3 y 2<5 y a<b>c" };
}

// Sent, then replayed in a new window: one message, the own user's, as it was typed.
void TestChatWindow::vuelveComoSeEnvio()
{
    QFETCH(QString, escrito);
    QFETCH(QStringList, mostrado);
    {
        ChatWindow chat(&yo, &ana);
        ::enviar(chat, escrito);
    }
    const QList<MensajeGuardado> guardados = leerConversacionDe("chat_aa_dd_bb_cc.txt");
    QCOMPARE(guardados.size(), 1);
    QVERIFY(guardados.first().esPropio);
    QCOMPARE(guardados.first().texto, QString(escrito).replace(QChar::LineSeparator, u'\n'));

    ChatWindow otraVez(&yo, &ana);
    QStringList vistas = lineas(otraVez);
    QVERIFY(!vistas.isEmpty());
    vistas.first().remove(QRegularExpression(QStringLiteral("^\\[(\\d\\d:\\d\\d|hh:mm)\\] ")));
    QCOMPARE(vistas, mostrado);
    QCOMPARE(colores(otraVez), QStringList { azul });
}

void TestChatWindow::copiaComoSeEnvio_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<int>("ancho"); // of the window
    const QString enlace = QStringLiteral("https://ejemplo.org/aula/")
        + QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789").repeated(12)
        + QStringLiteral("?pagina=3&orden=fecha");
    QTest::newRow("a long link, narrow window") << enlace << 300;
    QTest::newRow("a long link, wide window") << enlace << 700;
    QTest::newRow("a long word among short ones, in bold")
        << QStringLiteral("mira <b>") + QString(500, u'x') + QStringLiteral("</b> esto") << 420;
    QTest::newRow("lines and emoji")
        << QStringLiteral("uno\n👩🏽‍💻 ") + QString(200, u'y') << 360;
}

// What is copied from the transcript is the message as it was sent, without the break
// points of its long words; and those words fill their lines evenly, with no short stub
// between full lines.
void TestChatWindow::copiaComoSeEnvio()
{
    QFETCH(QString, escrito);
    QFETCH(int, ancho);
    ChatWindow chat(&yo, &ana);
    chat.resize(ancho, 400);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    ::enviar(chat, escrito);
    QTextEdit *transcripcion = texto(chat, "txtChat");
    const QTextBlock bloque = transcripcion->document()->lastBlock();
    QTextCursor seleccion(bloque);
    seleccion.setPosition(bloque.position() + int(bloque.text().indexOf(QStringLiteral(": ")) + 2));
    seleccion.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    transcripcion->setTextCursor(seleccion);
    transcripcion->copy();
    const QString sinEtiquetas
        = QString(escrito).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    QCOMPARE(QGuiApplication::clipboard()->text(), sinEtiquetas);
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->html().contains(QChar(0x200B)));

    // Every line of the long word but its last is about as wide as the widest: none is a
    // short stub left where a longer piece did not fit.
    const QTextLayout *disposicion = bloque.layout();
    QVERIFY(disposicion->lineCount() > 2);
    qreal masLarga = 0;
    qreal masCorta = std::numeric_limits<qreal>::max();
    for (int i = 0; i + 1 < disposicion->lineCount(); ++i) {
        const QTextLine linea = disposicion->lineAt(i);
        const QString texto = bloque.text().mid(linea.textStart(), linea.textLength());
        const QString siguiente = bloque.text().mid(linea.textStart() + linea.textLength(), 1);
        // Only the lines that end inside the long word, not at a break its own text offers
        // (a space, a link's "/"), where a font of other widths may end a line sooner.
        if (texto.contains(QChar::LineSeparator) || texto.endsWith(u' ')
            || siguiente.startsWith(u' ') || (!texto.isEmpty() && texto.back().isPunct()))
            continue;
        masLarga = qMax(masLarga, linea.naturalTextWidth());
        masCorta = qMin(masCorta, linea.naturalTextWidth());
    }
    QVERIFY2(masCorta > masLarga * 3 / 4,
        qPrintable(QStringLiteral("%1 to %2 px").arg(masCorta).arg(masLarga)));
    chat.close();
}

namespace {
// A transcript document that tells whether anything in it asked for a resource.
class DocumentoEspia : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;
    QStringList pedidos;

protected:
    QVariant loadResource(int tipo, const QUrl &nombre) override
    {
        pedidos << QStringLiteral("%1 %2").arg(tipo).arg(nombre.toString());
        return QTextDocument::loadResource(tipo, nombre);
    }
};

// Images, links, tables or frames anywhere in the transcript.
QStringList marcadoEn(const QTextDocument &documento)
{
    QStringList encontrado;
    if (!documento.rootFrame()->childFrames().isEmpty())
        encontrado << QStringLiteral("frame or table");
    for (QTextBlock bloque = documento.begin(); bloque.isValid(); bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat formato = it.fragment().charFormat();
            if (formato.isImageFormat())
                encontrado << QStringLiteral("image");
            if (formato.isAnchor() || !formato.anchorHref().isEmpty())
                encontrado << QStringLiteral("link");
            if (formato.hasProperty(QTextFormat::BackgroundBrush))
                encontrado << QStringLiteral("background");
        }
    }
    return encontrado;
}
}

void TestChatWindow::marcadoHostil_data()
{
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("local image") << "<img src=\"/etc/passwd\">";
    QTest::newRow("endless device as image") << "<img src='/dev/zero' width=10>";
    QTest::newRow("remote image") << "<img src=\"https://ejemplo.org/rastreo.png\">";
    QTest::newRow("resource image") << "<img src=\":/imagenes/usuario1.jpg\">";
    QTest::newRow("link") << "<a href=\"file:///etc/passwd\">mira</a>";
    QTest::newRow("table") << "<table border=1><tr><td>celda</td></tr></table>";
    QTest::newRow("nested tables") << QString("<table><tr><td>").repeated(25) + "x";
    QTest::newRow("style block") << "<style>*{background-image:url(/dev/zero)}</style>texto";
    QTest::newRow("inline style") << "<span style=\"background:url(/dev/zero)\">x</span>";
    QTest::newRow("script block") << "<script>alert(1)</script>";
    QTest::newRow("entities") << "&lt;b&gt;no&lt;/b&gt; &amp;amp; &#x41; &nbsp;";
    QTest::newRow("unclosed tags") << "<b>negrita <i>cursiva <u";
    QTest::newRow("lone less-than") << "2 < 3 y 4 <5";
    QTest::newRow("heart") << "te quiero <3";
    QTest::newRow("document head") << "<html><head><link rel=stylesheet href=/dev/zero></head>";
    QTest::newRow("formatting tag with an attribute") << "<b style=\"color:red\">rojo</b>";
}

// Whatever markup a message holds outside the list shows as typed, sent or replayed, and
// nothing in the transcript asks for an image, a style sheet or any other resource.
void TestChatWindow::marcadoHostil()
{
    QFETCH(QString, mensaje);
    ChatWindow chat(&yo, &ana);
    QTextEdit *transcripcion = texto(chat, "txtChat");
    auto *espia = new DocumentoEspia(transcripcion);
    transcripcion->setDocument(espia);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));

    ::enviar(chat, mensaje);
    chat.agregarMensaje(mensaje, false, Reloj::ahora());
    QApplication::processEvents();
    chat.grab();
    QCOMPARE(lineas(chat), (QStringList { "[hh:mm] Tú: " + mensaje, "[hh:mm] Aa Dd: " + mensaje }));
    QCOMPARE(marcadoEn(*espia), QStringList());
    QCOMPARE(espia->pedidos, QStringList());

    // Replayed from the file, the same.
    ChatWindow otraVez(&yo, &ana);
    otraVez.show();
    QVERIFY(QTest::qWaitForWindowExposed(&otraVez));
    otraVez.grab();
    QStringList vistas = lineas(otraVez);
    QCOMPARE(vistas.size(), 1);
    QVERIFY2(vistas.first().endsWith("] Tú: " + mensaje), qPrintable(vistas.first()));
    QCOMPARE(marcadoEn(*texto(otraVez, "txtChat")->document()), QStringList());
}

void TestChatWindow::formatosPermitidos()
{
    ChatWindow chat(&yo, &ana);
    ::enviar(chat,
        QStringLiteral("<b>negrita</b> <i>cursiva</i> <u>subrayado</u> <s>tachado</s> "
                       "<strong><em>ambas</em></strong><br>fin"));
    QCOMPARE(lineas(chat),
        (QStringList { "[hh:mm] Tú: negrita cursiva subrayado tachado ambas", "fin" }));
    QHash<QString, QTextCharFormat> formatos;
    for (auto it = texto(chat, "txtChat")->document()->begin().begin(); !it.atEnd(); ++it)
        formatos.insert(it.fragment().text(), it.fragment().charFormat());
    QCOMPARE(formatos.value("negrita").fontWeight(), int(QFont::Bold));
    QVERIFY(formatos.value("cursiva").fontItalic());
    QVERIFY(formatos.value("subrayado").fontUnderline());
    QVERIFY(formatos.value("tachado").fontStrikeOut());
    QVERIFY(formatos.value("ambas").fontItalic());
    QCOMPARE(formatos.value("ambas").fontWeight(), int(QFont::Bold));
    for (const QTextCharFormat &formato : std::as_const(formatos))
        QCOMPARE(formato.foreground().color().name(), azul);
    QCOMPARE(marcadoEn(*texto(chat, "txtChat")->document()), QStringList());
}

void TestChatWindow::foco_data()
{
    QTest::addColumn<QString>("envio");
    QTest::newRow("a click on Enviar") << "click";
    QTest::newRow("Ctrl+Enter") << "ctrl+enter";
    QTest::newRow("Enter on the focused button") << "button enter";
}

// The message field has the keyboard when the chat opens and again after each send.
void TestChatWindow::foco()
{
    QFETCH(QString, envio);
    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowActive(&chat));
    QTextEdit *campo = texto(chat, "txtMensaje");
    auto *botonEnviar = boton(chat, "btnEnviar");
    QCOMPARE(QApplication::focusWidget(), campo);

    for (int vez = 0; vez < 2; ++vez) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hola %1").arg(vez));
        if (envio == u"click") {
            QTest::mouseClick(botonEnviar, Qt::LeftButton);
        } else if (envio == u"ctrl+enter") {
            QTest::keyClick(campo, Qt::Key_Return, Qt::ControlModifier);
        } else {
            botonEnviar->setFocus();
            QTest::keyClick(botonEnviar, Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), campo);
        QVERIFY(campo->toPlainText().isEmpty());
    }
    QCOMPARE(lineas(chat), (QStringList { "[hh:mm] Tú: hola 0", "[hh:mm] Tú: hola 1" }));
    chat.close();
}

// Tab goes from the field to "Enviar", to the transcript and back to the field, Shift+Tab
// the other way, and neither inserts a tab.
void TestChatWindow::tabulador()
{
    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowActive(&chat));
    QTextEdit *campo = texto(chat, "txtMensaje");
    auto *botonEnviar = boton(chat, "btnEnviar");
    QTextEdit *conversacion = transcripcion(chat);
    QTest::keyClicks(campo, QStringLiteral("a"));
    const QList<std::pair<Qt::KeyboardModifiers, QWidget *>> pasos {
        { Qt::NoModifier, botonEnviar }, { Qt::NoModifier, conversacion },
        { Qt::NoModifier, campo }, { Qt::ShiftModifier, conversacion },
        { Qt::ShiftModifier, botonEnviar }, { Qt::ShiftModifier, campo }
    };
    for (const auto &[modificador, destino] : pasos) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modificador);
        QCOMPARE(QApplication::focusWidget(), destino);
    }
    QCOMPARE(campo->toPlainText(), QStringLiteral("a"));
    QVERIFY(conversacion->toPlainText().isEmpty());
    chat.close();
}

// Day lines are drawn centred and grey, the messages are not, and keep their form; a
// message sent now goes under today's line. Which lines come where is tested on
// PaginasDeConversacion (tst_paginasconversacion, lineasDeDia, moved there with its table).
void TestChatWindow::lineasDeDia()
{
    const QList<int> diasAtras { 2, 2, 1, 0, 0 };
    QByteArray archivo;
    for (int i = 0; i < diasAtras.size(); ++i) {
        const QDateTime hora(ahora.date().addDays(-diasAtras[i]), QTime(10, i));
        archivo += lineaConversacion(i % 2, hora, QStringLiteral("m%1").arg(i)).toUtf8();
    }
    escribirArchivo("chat_aa_dd_bb_cc.txt", archivo);
    ChatWindow chat(&yo, &ana);
    const QStringList encabezados { "martes, 5 de marzo de 2024", "Ayer", "Hoy" };
    QStringList esperadas { encabezados[0], "[10:00] Aa Dd: m0", "[10:01] Tú: m1", encabezados[1],
        "[10:02] Aa Dd: m2", encabezados[2], "[10:03] Tú: m3", "[10:04] Aa Dd: m4" };
    QCOMPARE(lineas(chat, esperadas), esperadas);

    for (QTextBlock bloque = texto(chat, "txtChat")->document()->begin(); bloque.isValid();
         bloque = bloque.next()) {
        const bool esDia = encabezados.contains(bloque.text());
        QCOMPARE(bool(bloque.blockFormat().alignment() & Qt::AlignHCenter), esDia);
        QCOMPARE(bloque.begin().fragment().charFormat().foreground().color().name() == gris, esDia);
    }

    ::enviar(chat, QStringLiteral("ahora"));
    esperadas << QStringLiteral("[15:30] Tú: ahora");
    QCOMPARE(texto(chat, "txtChat")->toPlainText().split(u'\n'), esperadas);
}

// The transcript draws emoji, in messages and names, with the colour emoji font, and the
// rest of the text with its own; so does the field, as the user types.
void TestChatWindow::emojiEnColor()
{
    const Usuario conEmoji(
        QStringLiteral("Ana 🌻"), QStringLiteral("Medicina"), 21, true, QString());
    ChatWindow primero(&yo, &conEmoji);
    escribirArchivo(primero.archivo(), "OTRO|2024-03-05T10:00:00|🎉 fiesta\n");
    ChatWindow chat(&yo, &conEmoji);
    ::enviar(chat, QStringLiteral("vale 👍🏽 ❤️"));
    QTextEdit *campo = texto(chat, "txtMensaje");
    campo->insertPlainText(QStringLiteral("sí 🎈 y 🦊"));
    QStringList enColorEnElCampo;
    const QTextBlock escrito = campo->document()->firstBlock();
    for (const QTextLayout::FormatRange &rango : escrito.layout()->formats()) {
        if (rango.format.fontFamilies().toStringList() == QStringList { "Noto Color Emoji" })
            enColorEnElCampo << escrito.text().mid(rango.start, rango.length);
    }
    QCOMPARE(enColorEnElCampo, (QStringList { "🎈", "🦊" }));
    QCOMPARE(campo->toPlainText(), QStringLiteral("sí 🎈 y 🦊"));
    QStringList enColor, enTexto;
    for (QTextBlock bloque = texto(chat, "txtChat")->document()->begin(); bloque.isValid();
         bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QStringList familias = it.fragment().charFormat().fontFamilies().toStringList();
            (familias == QStringList { "Noto Color Emoji" } ? enColor : enTexto)
                << it.fragment().text().trimmed();
        }
    }
    QCOMPARE(enColor, (QStringList { "🌻", "🎉", "👍🏽", "❤️" }));
    for (const QString &trozo : std::as_const(enTexto))
        QVERIFY2(!trozo.contains(QStringLiteral("👍")) && !trozo.contains(QStringLiteral("🎉")),
            qPrintable(trozo));
}

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
