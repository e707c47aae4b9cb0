// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "apoyo.h"
#include "conversacion.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {
QTextEdit *texto(const QWidget &ventana, const char *nombre)
{
    return ventana.findChild<QTextEdit *>(QString::fromLatin1(nombre));
}

void escribirYEnviar(const QWidget &ventana, const QString &mensaje)
{
    texto(ventana, "txtMensaje")->setPlainText(mensaje);
    QTest::mouseClick(
        ventana.findChild<QPushButton *>(QStringLiteral("btnEnviar")), Qt::LeftButton);
}

QList<MensajeGuardado> leerConversacionDe(const QString &ruta)
{
    return leerConversacion(leerArchivo(ruta));
}

// The transcript's lines. Where the expected line says "[hh:mm]", the line must
// show the current time there (or that of the minute before, should the clock
// have turned meanwhile), which is then written as "[hh:mm]".
QStringList lineas(const QWidget &ventana, const QStringList &esperadas = {})
{
    QString plano = texto(ventana, "txtChat")->toPlainText();
    plano.replace(QChar::LineSeparator, u'\n');
    QStringList lista = plano.split(u'\n');
    const QTime ahora = QTime::currentTime();
    const QStringList horas { "[" + ahora.toString("hh:mm") + "]",
        "[" + ahora.addSecs(-60).toString("hh:mm") + "]" };
    for (int i = 0; i < lista.size(); ++i) {
        const bool esperaAhora
            = esperadas.isEmpty() || (i < esperadas.size() && esperadas[i].startsWith("[hh:mm]"));
        for (const QString &hora : horas) {
            if (esperaAhora && lista[i].startsWith(hora)) {
                lista[i].replace(0, hora.size(), QStringLiteral("[hh:mm]"));
                break;
            }
        }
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

const QString azul = QColor(QStringLiteral("blue")).name();
const QString verde = QColor(QStringLiteral("green")).name();
const QString gris = QColor(QStringLiteral("gray")).name();
}

class TestChatWindow : public QObject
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
    void guardadoQueFalla_data();
    void guardadoQueFalla();
    void lineaRotaNoSePega();
    void archivoSoloDeEscritura();
    void dosVentanasDeUnPar();
    void historialLargo_data();
    void historialLargo();

private:
    std::unique_ptr<DirectorioDeTrabajo> m_dir;
    Usuario yo { QStringLiteral("Bb Cc"), QStringLiteral("Informática"), 22, false, QString() };
    Usuario ana { QStringLiteral("Aa Dd"), QStringLiteral("Medicina"), 21, true, QString() };
};

void TestChatWindow::init()
{
    m_dir = std::make_unique<DirectorioDeTrabajo>();
    QVERIFY(m_dir->isValid());
}

void TestChatWindow::cleanup()
{
    m_dir.reset();
    QCOMPARE(ventanasVisibles(), QStringList());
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
    QCOMPARE(chat.findChild<QLabel *>("labelNombre")->text(), QStringLiteral("Chat con: Ana Ruiz"));
    QCOMPARE(chat.findChild<QLabel *>("labelCarrera")->text(), etiqueta);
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
    escribirYEnviar(chat, escrito);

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
    escribirYEnviar(chat, QStringLiteral("  \n\t \n "));
    QVERIFY(texto(chat, "txtChat")->toPlainText().isEmpty());
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("  \n\t \n "));
    QVERIFY(!QFile::exists(chat.archivo()));
}

void TestChatWindow::primerMensajeCreaElArchivo()
{
    ChatWindow chat(&yo, &ana);
    QCOMPARE(chat.archivo(), QStringLiteral("chat_aa_dd_bb_cc.txt"));
    QVERIFY(!QFile::exists(chat.archivo()));
    escribirYEnviar(chat, QStringLiteral("Hola, ¿cómo estás?"));

    const QByteArray contenido = leerArchivo(chat.archivo());
    static const QRegularExpression forma(QStringLiteral(
        "^YO\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\|Hola, ¿cómo estás\\?\\n$"));
    QVERIFY2(forma.match(QString::fromUtf8(contenido)).hasMatch(), contenido.constData());
    QVERIFY(!contenido.startsWith("\xEF\xBB\xBF"));
    const QDateTime hora
        = QDateTime::fromString(QString::fromUtf8(contenido.mid(3, 19)), Qt::ISODate);
    QVERIFY(qAbs(hora.secsTo(QDateTime::currentDateTime())) < 60);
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
        "[21:18] Tú: primera línea", "segunda línea", "[hh:mm] Tú: ", "[hh:mm] Aa Dd: cursiva" };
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

void TestChatWindow::guardadoQueFalla_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("cannot be opened") << "directory";
    QTest::newRow("write fails") << "full disk";
}

void TestChatWindow::guardadoQueFalla()
{
    QFETCH(QString, causa);
    ChatWindow chat(&yo, &ana);
    chat.setObjectName("chat");
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(chat.archivo()));
    } else {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QVERIFY(QFile::link("/dev/full", chat.archivo()));
    }

    RespondedorModales modales;
    escribirYEnviar(chat, QStringLiteral("no se pierde de vista"));
    QCOMPARE(modales.cajas.size(), 1);
    QCOMPARE(modales.cajas.first().titulo, QStringLiteral("Error"));
    QCOMPARE(modales.cajas.first().texto,
        QStringLiteral("No se pudo guardar el mensaje en el archivo: chat_aa_dd_bb_cc.txt"));
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("chat"));
    QCOMPARE(lineas(chat), QStringList { "[hh:mm] Tú: no se pierde de vista" });
}

void TestChatWindow::lineaRotaNoSePega()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt", "YO|2024-03-05T09:07:41|a medio escri");
    ChatWindow chat(&yo, &ana);
    const QStringList esperadas { "martes, 5 de marzo de 2024", "[09:07] Tú: a medio escri" };
    QCOMPARE(lineas(chat, esperadas), esperadas);
    escribirYEnviar(chat, QStringLiteral("siguiente"));
    const QByteArray contenido = leerArchivo(chat.archivo());
    QVERIFY2(
        contenido.startsWith("YO|2024-03-05T09:07:41|a medio escri\nYO|"), contenido.constData());
    QVERIFY(contenido.endsWith("|siguiente\n"));
    QCOMPARE(contenido.count('\n'), 2);
}

void TestChatWindow::archivoSoloDeEscritura()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt", "YO|2024-03-05T09:07:41|antes\n");
    QFile archivo("chat_aa_dd_bb_cc.txt");
    QVERIFY(archivo.setPermissions(QFileDevice::WriteOwner));
    if (archivo.open(QIODevice::ReadOnly))
        QSKIP("this user reads the file whatever its permissions (root)");

    ChatWindow chat(&yo, &ana);
    RespondedorModales modales;
    escribirYEnviar(chat, QStringLiteral("después"));
    QVERIFY(modales.cajas.isEmpty());
    QVERIFY(archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QStringList textos;
    for (const MensajeGuardado &mensaje : leerConversacionDe(chat.archivo()))
        textos << mensaje.texto;
    QCOMPARE(textos, (QStringList { "antes", "después" }));
}

void TestChatWindow::dosVentanasDeUnPar()
{
    escribirArchivo("chat_aa_dd_bb_cc.txt", "OTRO|2024-03-05T09:00:00|antes\n");
    ChatWindow una(&yo, &ana);
    ChatWindow otra(&yo, &ana);
    for (int i = 0; i < 6; ++i)
        escribirYEnviar(i % 2 ? otra : una, QStringLiteral("mensaje %1").arg(i));

    QStringList textos;
    for (const MensajeGuardado &mensaje : leerConversacionDe(una.archivo()))
        textos << mensaje.texto;
    QCOMPARE(textos,
        (QStringList { "antes", "mensaje 0", "mensaje 1", "mensaje 2", "mensaje 3", "mensaje 4",
            "mensaje 5" }));
    // Each window shows the history as it was when it opened, then its own messages.
    const QString marzo = QStringLiteral("martes, 5 de marzo de 2024");
    const QStringList enUna { marzo, "[09:00] Aa Dd: antes", "Hoy", "[hh:mm] Tú: mensaje 0",
        "[hh:mm] Tú: mensaje 2", "[hh:mm] Tú: mensaje 4" };
    const QStringList enOtra { marzo, "[09:00] Aa Dd: antes", "Hoy", "[hh:mm] Tú: mensaje 1",
        "[hh:mm] Tú: mensaje 3", "[hh:mm] Tú: mensaje 5" };
    QCOMPARE(lineas(una, enUna), enUna);
    QCOMPARE(lineas(otra, enOtra), enOtra);
}

// A long history opens on its latest messages, at the bottom; each scroll to the top adds
// the page before without moving what the user reads, until the transcript holds every
// message of the file in order, exactly as one built message by message.
void TestChatWindow::historialLargo_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("largoExtra");
    QTest::newRow("three pages and a bit") << int(ChatWindow::mensajesPorPagina) * 3 + 57 << 0;
    // Longer than the reads the file is taken in, with long messages across them.
    QTest::newRow("a file of many reads") << 1500 << 20000;
}

void TestChatWindow::historialLargo()
{
    QFETCH(int, total);
    QFETCH(int, largoExtra);
    QByteArray archivo;
    for (int i = 0; i < total; ++i) {
        QByteArray texto = i % 50 == 7 ? "línea <b>" + QByteArray::number(i) + "</b>\r\nsigue"
                                       : "mensaje " + QByteArray::number(i);
        if (largoExtra > 0 && i % 100 == 3)
            texto += QByteArray(largoExtra / 2, 'x') + "\n" + QByteArray(largoExtra / 2, 'y');
        archivo += (i % 3 ? "YO" : "OTRO") + QByteArray("|2024-03-05T09:07:41|") + texto + "\r\n";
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
    QScrollBar *barra = transcripcion->verticalScrollBar();
    QTRY_VERIFY(barra->maximum() > 0);
    QTRY_COMPARE(barra->value(), barra->maximum());
    QVERIFY(chat.quedanMensajesAnteriores());
    QCOMPARE(lineas(chat).last(), QStringLiteral("[09:07] Tú: mensaje %1").arg(total - 1));
    QVERIFY(lineas(chat).size() < lineas(referencia).size());

    // Where the first message shown sits on the screen: the page before goes in above it
    // and leaves it there (a day line above it may go, the page holding that day's start).
    auto enPantalla = [transcripcion, barra](const QTextBlock &bloque) {
        return transcripcion->document()->documentLayout()->blockBoundingRect(bloque).top()
            - barra->value();
    };
    for (int vuelta = 0; chat.quedanMensajesAnteriores(); ++vuelta) {
        QVERIFY(vuelta <= total / ChatWindow::mensajesPorPagina);
        QTextBlock leido = transcripcion->document()->firstBlock();
        while (!leido.text().startsWith(u'['))
            leido = leido.next();
        const QString texto = leido.text();
        barra->setValue(barra->minimum());
        const qreal arriba = enPantalla(leido);
        QCOMPARE(leido.text(), texto);
        QTest::qWait(20);
        QCOMPARE(enPantalla(leido), arriba);
        QCOMPARE(
            transcripcion->cursorForPosition(QPoint(1, int(arriba) + 1)).block().text(), texto);
    }
    QCOMPARE(lineas(chat), lineas(referencia));
    QCOMPARE(colores(chat), colores(referencia));
    QCOMPARE(transcripcion->toHtml(), texto(referencia, "txtChat")->toHtml());

    // Sending still goes at the end.
    escribirYEnviar(chat, QStringLiteral("lo último"));
    QCOMPARE(lineas(chat).last(), QStringLiteral("[hh:mm] Tú: lo último"));
    QCOMPARE(leerConversacionDe(chat.archivo()).size(), total + 1);
    chat.close();
}

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
