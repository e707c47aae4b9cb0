// SPDX-License-Identifier: GPL-3.0-or-later
// The chat of a conversation shared through a folder: choosing and leaving the folder, the
// line under the header, both files merged in the transcript, what arrives while it is open,
// a folder that goes away and comes back.
#include "chatwindow.h"

#include "apoyo.h"
#include "archivochat.h"
#include "archivocompartido.h"
#include "carpetascompartidas.h"
#include "conversacion.h"
#include "datosdeprueba.h"
#include "reloj.h"
#include "seguidordearchivo.h"
#include "usuario.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

const QDate dia(2024, 3, 7);

QDateTime a(int hora, int minuto, int segundo = 0)
{
    return QDateTime(dia, QTime(hora, minuto, segundo));
}

// A line as the program writes it: with CR LF on Windows.
QByteArray linea(bool esPropio, const QDateTime &hora, const QString &texto)
{
    return lineaConversacion(esPropio, hora, texto).toUtf8().chopped(1) + finDeLinea;
}

QStringList lineasDe(const ChatWindow &chat)
{
    QString plano = transcripcion(chat)->toPlainText();
    plano.replace(QChar::LineSeparator, u'\n');
    plano.remove(QChar(0x200B));
    return plano.split(u'\n');
}

void agregar(const QString &ruta, const QByteArray &lineas)
{
    QFile archivo(ruta);
    QVERIFY(archivo.open(QIODevice::Append));
    QCOMPARE(archivo.write(lineas), lineas.size());
}

}

class TestChatCompartido : public PruebaAislada
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void compartirYDejar();
    void conversacionMezclada();
    void llegadas_data();
    void llegadas();
    void vistaQueNoSigue();
    void carpetaQueDesaparece();

private:
    QString clavePropia() const { return yo.claveConversacion(); }
    QString claveOtra() const { return ana.claveConversacion(); }
    QString archivoLocal() const { return nombreArchivoConversacion(clavePropia(), claveOtra()); }
    QString archivoPropio() const
    {
        return m_carpeta.filePath(
            nombreArchivoCompartido(clavePropia(), claveOtra(), clavePropia()));
    }
    QString archivoDelOtro() const
    {
        return m_carpeta.filePath(nombreArchivoCompartido(clavePropia(), claveOtra(), claveOtra()));
    }
    std::unique_ptr<ChatWindow> chatCompartido();

    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
    std::unique_ptr<QTemporaryDir> m_raiz;
    QDir m_carpeta;
    std::unique_ptr<CarpetasCompartidas> m_carpetas;
};

void TestChatCompartido::init()
{
    PruebaAislada::init();
    Reloj::fijar(a(10, 30));
    m_raiz = std::make_unique<QTemporaryDir>();
    QVERIFY(m_raiz->isValid());
    m_carpeta = QDir(m_raiz->filePath(QStringLiteral("Kerimba-Aa")));
    QVERIFY(m_carpeta.mkpath(QStringLiteral(".")));
    m_carpetas = std::make_unique<CarpetasCompartidas>(m_raiz->filePath("compartidas.json"));
}

void TestChatCompartido::cleanup()
{
    m_carpetas.reset();
    m_raiz.reset();
    Reloj::soltar();
    PruebaAislada::cleanup();
}

std::unique_ptr<ChatWindow> TestChatCompartido::chatCompartido()
{
    m_carpetas->compartir(clavePropia(), claveOtra(), m_carpeta.absolutePath());
    auto chat = std::make_unique<ChatWindow>(&yo, &ana, m_carpetas.get());
    chat->show();
    return chat;
}

// The folder is chosen with the folder dialog and kept per pair; the earlier messages go into
// the own shared file once; leaving it shows the local file as before, and keeps it whole.
void TestChatCompartido::compartirYDejar()
{
    escribirArchivo(archivoLocal(), linea(true, a(9, 0), "antes"));
    escribirArchivo(archivoDelOtro(), linea(true, a(9, 5), "de Aa"));
    RespondedorModales modales;
    modales.alAbrirDialogo = [this](QWidget *modal) {
        auto *dialogo = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->fileMode(), QFileDialog::Directory);
        dialogo->setDirectory(m_carpeta.absolutePath());
        dialogo->selectFile(m_carpeta.absolutePath());
        static_cast<QDialog *>(dialogo)->accept();
    };
    {
        ChatWindow chat(&yo, &ana, m_carpetas.get());
        chat.show();
        auto *lineaCompartida = etiqueta(chat, "labelCompartida");
        QVERIFY(lineaCompartida);
        QVERIFY(lineaCompartida->isHidden());
        QVERIFY(!boton(chat, "btnCompartir")->isHidden());
        QVERIFY(boton(chat, "btnDejarDeCompartir")->isHidden());
        const QStringList sinCompartir = lineasDe(chat);
        QCOMPARE(sinCompartir, QStringList { "[09:00] Tú: antes" });

        clic(chat, "btnCompartir");
        QCOMPARE(chat.carpetaCompartida(), m_carpeta.absolutePath());
        QVERIFY(!lineaCompartida->isHidden());
        QCOMPARE(lineaCompartida->text(),
            "Conversación compartida en " + QDir::toNativeSeparators(m_carpeta.absolutePath()));
        QVERIFY(boton(chat, "btnCompartir")->isHidden());
        QVERIFY(!boton(chat, "btnDejarDeCompartir")->isHidden());
        QCOMPARE(lineasDe(chat), (QStringList { "[09:00] Tú: antes", "[09:05] Aa Dd: de Aa" }));
        QCOMPARE(leerArchivo(archivoPropio()), linea(true, a(9, 0), "antes"));
        // Kept beside the decisions, read again by another run.
        QCOMPARE(CarpetasCompartidas(m_carpetas->ruta()).carpeta(clavePropia(), claveOtra()),
            m_carpeta.absolutePath());
        chat.close();
    }
    {
        // Opened again: shared still, nothing carried twice.
        ChatWindow chat(&yo, &ana, m_carpetas.get());
        QCOMPARE(chat.carpetaCompartida(), m_carpeta.absolutePath());
        QCOMPARE(leerArchivo(archivoPropio()), linea(true, a(9, 0), "antes"));
        clic(chat, "btnDejarDeCompartir");
        QVERIFY(chat.carpetaCompartida().isEmpty());
        QVERIFY(etiqueta(chat, "labelCompartida")->isHidden());
        QCOMPARE(lineasDe(chat), QStringList { "[09:00] Tú: antes" });
        enviar(chat, "después");
        QCOMPARE(leerArchivo(archivoPropio()), linea(true, a(9, 0), "antes"));
        QCOMPARE(leerArchivo(archivoLocal()),
            linea(true, a(9, 0), "antes") + linea(true, a(10, 30), "después"));
    }
    QVERIFY(CarpetasCompartidas(m_carpetas->ruta()).carpeta(clavePropia(), claveOtra()).isEmpty());
}

// Both files in the order of their stamps; the other's copy of ours is not shown twice; what
// is sent goes into both files; the other's markup shows as text.
void TestChatCompartido::conversacionMezclada()
{
    escribirArchivo(archivoLocal(), linea(true, a(10, 0), "uno") + linea(true, a(10, 2), "tres"));
    escribirArchivo(archivoDelOtro(),
        linea(true, a(10, 1), "dos <img src=x> | <3") + linea(false, a(10, 0), "uno")
            + linea(true, a(10, 3), "cuatro\nen dos líneas 😀"));
    auto chat = chatCompartido();
    QCOMPARE(lineasDe(*chat),
        (QStringList { "[10:00] Tú: uno", "[10:01] Aa Dd: dos <img src=x> | <3", "[10:02] Tú: tres",
            "[10:03] Aa Dd: cuatro", "en dos líneas 😀" }));
    enviar(*chat, "cinco");
    QCOMPARE(lineasDe(*chat).last(), QStringLiteral("[10:30] Tú: cinco"));
    const QByteArray enviado = linea(true, a(10, 30), "cinco");
    QVERIFY(leerArchivo(archivoLocal()).endsWith(enviado));
    QCOMPARE(leerArchivo(archivoPropio()),
        linea(true, a(10, 0), "uno") + linea(true, a(10, 2), "tres") + enviado);
    QVERIFY(!leerArchivo(archivoDelOtro()).contains("cinco"));
}

// What arrives while the chat is open shows at once, where a window opened afterwards puts
// it: at the end, or among what is shown when the other's clock is behind or the stamps are
// equal (the greater key after); a line not ended yet waits.
void TestChatCompartido::llegadas_data()
{
    QTest::addColumn<QByteArray>("llega");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<bool>("alFinal");
    QTest::newRow("at the end") << linea(true, a(10, 5), "cinco")
                                << QStringList { "[10:00] Tú: uno", "[10:01] Aa Dd: dos",
                                       "[10:02] Tú: tres", "[10:05] Aa Dd: cinco" }
                                << true;
    QTest::newRow("several at once")
        << linea(true, a(10, 5), "cinco") + linea(true, a(10, 6), "seis")
        << QStringList { "[10:00] Tú: uno", "[10:01] Aa Dd: dos", "[10:02] Tú: tres",
               "[10:05] Aa Dd: cinco", "[10:06] Aa Dd: seis" }
        << true;
    QTest::newRow("the other's clock behind")
        << linea(true, a(9, 59), "atrasado")
        << QStringList { "[10:01] Aa Dd: dos", "[09:59] Aa Dd: atrasado", "[10:00] Tú: uno",
               "[10:02] Tú: tres" }
        << false;
    QTest::newRow("equal stamps") << linea(true, a(10, 2), "a la vez")
                                  << QStringList { "[10:00] Tú: uno", "[10:01] Aa Dd: dos",
                                         "[10:02] Aa Dd: a la vez", "[10:02] Tú: tres" }
                                  << false;
}

void TestChatCompartido::llegadas()
{
    QFETCH(QByteArray, llega);
    QFETCH(QStringList, esperadas);
    QFETCH(bool, alFinal);
    escribirArchivo(archivoLocal(), linea(true, a(10, 0), "uno") + linea(true, a(10, 2), "tres"));
    escribirArchivo(archivoDelOtro(), linea(true, a(10, 1), "dos"));
    auto chat = chatCompartido();
    // What is shown stays: nothing of it is taken out to put an arrival at the end.
    qsizetype quitados = 0;
    connect(transcripcion(*chat)->document(), &QTextDocument::contentsChange, this,
        [&quitados](int, int fuera, int) { quitados += fuera; });

    agregar(archivoDelOtro(), "YO|2024-03-07T10:04:00|a medias");
    auto *seguidor = chat->findChild<SeguidorDeArchivo *>();
    QVERIFY(seguidor);
    seguidor->revisar();
    QCOMPARE(lineasDe(*chat).size(), 3);

    // The line just begun is replaced by the whole ones; what arrived is the table's.
    QFile::remove(archivoDelOtro());
    escribirArchivo(archivoDelOtro(), linea(true, a(10, 1), "dos") + llega);
    QTRY_COMPARE(lineasDe(*chat), esperadas);
    if (alFinal)
        QCOMPARE(quitados, 0);
    ChatWindow otra(&yo, &ana, m_carpetas.get());
    QCOMPARE(lineasDe(otra), esperadas);
}

// A message arriving while the user reads older ones does not pull the view down.
void TestChatCompartido::vistaQueNoSigue()
{
    QByteArray muchos;
    for (int i = 0; i < 300; ++i)
        muchos += linea(true, a(9, 0, 0).addSecs(i), QStringLiteral("mensaje %1").arg(i));
    escribirArchivo(archivoDelOtro(), muchos);
    auto chat = chatCompartido();
    QVERIFY(QTest::qWaitForWindowExposed(chat.get()));
    QScrollBar *barra = transcripcion(*chat)->verticalScrollBar();
    QTRY_VERIFY(barra->maximum() > 0);
    QCOMPARE(barra->value(), barra->maximum());
    agregar(archivoDelOtro(), linea(true, a(10, 10), "al final"));
    QTRY_COMPARE(lineasDe(*chat).last(), QStringLiteral("[10:10] Aa Dd: al final"));
    QTRY_COMPARE(barra->value(), barra->maximum());

    barra->setValue(barra->maximum() / 2);
    const int leyendo = barra->value();
    agregar(archivoDelOtro(), linea(true, a(10, 11), "otro más"));
    QTRY_COMPARE(lineasDe(*chat).last(), QStringLiteral("[10:11] Aa Dd: otro más"));
    QCOMPARE(barra->value(), leyendo);
}

// A folder that goes away shows the local file and says so; sent meanwhile, a message goes into
// the local file, and into the shared one when the folder is back.
void TestChatCompartido::carpetaQueDesaparece()
{
    escribirArchivo(archivoLocal(), linea(true, a(10, 0), "uno"));
    escribirArchivo(archivoDelOtro(), linea(true, a(10, 1), "dos"));
    auto chat = chatCompartido();
    auto *seguidor = chat->findChild<SeguidorDeArchivo *>();
    QVERIFY(seguidor);
    seguidor->setIntervaloSondeo(50);
    QLabel *lineaCompartida = etiqueta(*chat, "labelCompartida");
    const QString fuera = m_raiz->filePath("desenchufada");
    QVERIFY(QDir().rename(m_carpeta.absolutePath(), fuera));
    QTRY_VERIFY(!chat->carpetaAlcanzable());
    QCOMPARE(lineaCompartida->text(),
        "No se puede llegar a la carpeta compartida "
            + QDir::toNativeSeparators(m_carpeta.absolutePath())
            + ": se muestra lo guardado en este equipo");
    QCOMPARE(lineasDe(*chat), QStringList { "[10:00] Tú: uno" });
    enviar(*chat, "mientras");
    QVERIFY(leerArchivo(archivoLocal()).endsWith(linea(true, a(10, 30), "mientras")));

    QVERIFY(QDir().rename(fuera, m_carpeta.absolutePath()));
    QTRY_VERIFY(chat->carpetaAlcanzable());
    QVERIFY(lineaCompartida->text().startsWith("Conversación compartida en "));
    QCOMPARE(lineasDe(*chat),
        (QStringList { "[10:00] Tú: uno", "[10:01] Aa Dd: dos", "[10:30] Tú: mientras" }));
    QCOMPARE(leerArchivo(archivoPropio()),
        linea(true, a(10, 0), "uno") + linea(true, a(10, 30), "mientras"));
}

QTEST_MAIN(TestChatCompartido)
#include "tst_chatcompartido.moc"
