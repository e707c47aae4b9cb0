// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile outside files: the profile file, the photos it names and the conversation
// files. For each, what the user sees, and that nothing else is lost or changed.
#include "chatwindow.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "conversacion.h"
#include "perfilcsv.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
const QByteArray cabecera = "Nombre,Carrera,Edad,DioLike,Intereses,Imagen\r\n";
const QString sinColumnas = QStringLiteral(" no tiene ninguna línea con las seis columnas "
                                           "(Nombre, Carrera, Edad, DioLike, Intereses, Imagen).");
const QString prefijoFoto = QStringLiteral("No se pudo cargar la imagen:");

// A literal with NUL bytes inside, whole.
template <qsizetype N> QByteArray bytesDe(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// The same bytes on every run, so that a failure can be reproduced.
QByteArray bytesAlAzar(qsizetype tamano, quint32 inicio)
{
    QRandomGenerator generador(inicio);
    QByteArray bytes(tamano, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generador.bounded(256));
    return bytes;
}

QStringList nombresDe(const QList<Usuario> &usuarios)
{
    QStringList nombres;
    for (const Usuario &usuario : usuarios)
        nombres << usuario.nombre();
    return nombres;
}

QStringList textosDe(const QList<MensajeGuardado> &mensajes)
{
    QStringList textos;
    for (const MensajeGuardado &mensaje : mensajes)
        textos << mensaje.texto;
    return textos;
}

QStringList mensajesDelPrograma(const CapturaLog &log)
{
    QStringList lista;
    for (const QString &mensaje : log.mensajes()) {
        if (mensaje.startsWith(prefijoFoto))
            lista << mensaje;
    }
    return lista;
}

QLabel *etiqueta(const QWidget &ventana, const char *nombre)
{
    return ventana.findChild<QLabel *>(QString::fromLatin1(nombre));
}

QTextEdit *transcripcion(const QWidget &chat)
{
    return chat.findChild<QTextEdit *>(QStringLiteral("txtChat"));
}

QString ultimoParrafo(const QWidget &chat)
{
    QTextBlock bloque = transcripcion(chat)->document()->lastBlock();
    while (bloque.isValid() && bloque.text().isEmpty())
        bloque = bloque.previous();
    QString texto = bloque.text();
    texto.replace(QChar::LineSeparator, u'\n');
    return texto;
}

void enviar(const QWidget &chat, const QString &mensaje)
{
    chat.findChild<QTextEdit *>(QStringLiteral("txtMensaje"))->setPlainText(mensaje);
    QTest::mouseClick(chat.findChild<QPushButton *>(QStringLiteral("btnEnviar")), Qt::LeftButton);
}

// The end of the transcript's last paragraph is in view (a long one may not fit whole).
bool ultimoALaVista(const QWidget &chat)
{
    const QTextEdit *edicion = transcripcion(chat);
    const QTextBlock ultimo = edicion->document()->lastBlock();
    const QRectF caja = edicion->document()->documentLayout()->blockBoundingRect(ultimo);
    const int arriba = edicion->verticalScrollBar()->value();
    return caja.bottom() > arriba && caja.bottom() <= arriba + edicion->viewport()->height();
}

// One stored line as the send writes it, for the message `texto`.
QRegularExpression lineaGuardada(const QString &texto)
{
    return QRegularExpression(QStringLiteral("^YO\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\|")
        + QRegularExpression::escape(texto) + QStringLiteral("$"));
}
}

class TestEntradasHostiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void archivoDePerfiles_data();
    void archivoDePerfiles();
    void archivoDePerfilesQueNoAbre_data();
    void archivoDePerfilesQueNoAbre();
    void foto_data();
    void foto();
    void fotoQueNoEsArchivo_data();
    void fotoQueNoEsArchivo();
    void archivoDeConversacion_data();
    void archivoDeConversacion();
    void conversacionQueNoSeGuarda_data();
    void conversacionQueNoSeGuarda();
    void dosVentanasPorTurnos();
    void nombreConNul();

private:
    std::unique_ptr<DirectorioDeTrabajo> m_dir;
    Usuario yo { QStringLiteral("Bb Cc"), QStringLiteral("Informática"), 22, false, QString() };
    Usuario ana { QStringLiteral("Aa Dd"), QStringLiteral("Medicina"), 21, true, QString() };
};

void TestEntradasHostiles::init()
{
    m_dir = std::make_unique<DirectorioDeTrabajo>();
    QVERIFY(m_dir->isValid());
}

void TestEntradasHostiles::cleanup()
{
    m_dir.reset();
    QCOMPARE(ventanasVisibles(), QStringList());
}

void TestEntradasHostiles::archivoDePerfiles_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<bool>("avisaSinColumnas");

    // Whatever the reader makes of noise, the window takes exactly that, and tells when
    // nothing at all could be used.
    const QByteArray ruido = bytesAlAzar(256 * 1024, 7);
    const LecturaPerfiles lectura = leerArchivoPerfiles(ruido);
    QStringList nombresRuido;
    for (const FilaPerfil &fila : lectura.filas)
        nombresRuido << fila.nombre;
    QTest::newRow("random bytes") << ruido << nombresRuido
                                  << (lectura.filas.isEmpty() && lectura.lineasDeDatos > 0);

    QTest::newRow("NUL byte in a name and a photo path")
        << QByteArray(cabecera + bytesDe("Ana\0Ruiz,Med,21,1,\"Cine\",\r\n")
               + bytesDe("Eva,Der,22,0,\"\",fotos/a\0b.jpg\r\n") + "Luz,Arq,23,0,\"\",\r\n")
        << QStringList { QString::fromUtf8("Ana\0Ruiz", 8), "Eva", "Luz" } << false;

    QTest::newRow("a line of 10 MB between two rows")
        << QByteArray(cabecera + "Ana,Med,21,1,\"Cine\",\r\n" + QByteArray(10 * 1024 * 1024, 'x')
               + "\r\nEva,Der,22,0,\"\",\r\n")
        << QStringList { "Ana", "Eva" } << false;

    QByteArray cienMil = cabecera;
    QStringList nombresCienMil;
    for (int i = 0; i < 100000; ++i) {
        cienMil += "Estudiante " + QByteArray::number(i) + ",Carrera,20,0,\"a;b\",\r\n";
        nombresCienMil << QStringLiteral("Estudiante %1").arg(i);
    }
    QTest::newRow("100,000 rows") << cienMil << nombresCienMil << false;
}

void TestEntradasHostiles::archivoDePerfiles()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, nombres);
    QFETCH(bool, avisaSinColumnas);
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, contenido);

    RespondedorModales modales;
    CapturaLog log;
    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QCOMPARE(nombresDe(ventana.listaUsuarios()), nombres);
    if (avisaSinColumnas) {
        QCOMPARE(modales.textos(), QStringList { "El archivo " + ruta + sinColumnas });
        QCOMPARE(etiqueta(ventana, "labelImagen")->text(),
            QStringLiteral("No hay perfiles disponibles"));
    } else {
        QCOMPARE(modales.textos(), QStringList {});
    }
    if (!nombres.isEmpty())
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(), "Nombre: " + nombres.first());

    // Read, never written: the file is as it was and nothing was added beside it.
    QCOMPARE(leerArchivo(ruta), contenido);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "usuarios.csv" });
    ventana.close();
}

void TestEntradasHostiles::archivoDePerfilesQueNoAbre_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("a directory where the file should be") << "directory";
    QTest::newRow("no read permission") << "unreadable";
}

void TestEntradasHostiles::archivoDePerfilesQueNoAbre()
{
    QFETCH(QString, causa);
    const QString ruta = m_dir->filePath("usuarios.csv");
    const QByteArray contenido = cabecera + "Ana,Med,21,1,\"Cine\",\r\n";
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(ruta));
    } else {
        escribirArchivo(ruta, contenido);
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
        // Root, for one, reads the file whatever its permissions say.
        QFile prueba(ruta);
        if (prueba.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root does), so the case "
                  "cannot be made here");
    }

    RespondedorModales modales;
    MainWindow ventana(ruta);
    QCOMPARE(modales.titulos(), QStringList { "Error" });
    QCOMPARE(modales.textos(), QStringList { "No se pudo abrir el archivo: " + ruta });
    QVERIFY(ventana.listaUsuarios().isEmpty());
    QCOMPARE(
        etiqueta(ventana, "labelImagen")->text(), QStringLiteral("No hay perfiles disponibles"));

    // What stands there is left as it was.
    const QFileInfo info(ruta);
    if (causa == u"directory") {
        QVERIFY(info.isDir());
        QVERIFY(QDir(ruta).isEmpty());
    } else {
        QVERIFY(!(info.permissions() & QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(leerArchivo(ruta), contenido);
    }
}

void TestEntradasHostiles::foto_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("a directory") << "directory";
    QTest::newRow("a text file named .jpg") << "text";
    QTest::newRow("a JPEG cut off before its image data") << "truncated";
    QTest::newRow("a file of 1 byte") << "1 byte";
}

void TestEntradasHostiles::foto()
{
    QFETCH(QString, causa);
    const QString foto = m_dir->filePath("foto.jpg");
    QByteArray contenido;
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(foto));
    } else {
        if (causa == u"text")
            contenido = "no soy una foto\n";
        else if (causa == u"truncated")
            contenido = leerArchivo(QStringLiteral(":/imagenes/usuario1.jpg")).left(4600);
        else
            contenido = "\xFF";
        escribirArchivo(foto, contenido);
    }
    const QString ruta = m_dir->filePath("usuarios.csv");
    const QByteArray perfiles = cabecera + "Ana,Med,21,1,\"Cine\"," + foto.toUtf8()
        + "\r\nEva,Der,22,0,\"\",:/imagenes/usuario3.jpg\r\n";
    escribirArchivo(ruta, perfiles);

    RespondedorModales modales;
    CapturaLog log;
    MainWindow ventana(ruta);
    QCOMPARE(nombresDe(ventana.listaUsuarios()), (QStringList { "Ana", "Eva" }));
    QVERIFY(ventana.listaUsuarios().at(0).foto().isNull());
    QTRY_COMPARE(mensajesDelPrograma(log), QStringList { prefijoFoto + " \"" + foto + '"' });
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QTRY_COMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QVERIFY(imagen->pixmap().isNull());
    QVERIFY(modales.cajas.isEmpty());

    // The next profile's photo is unharmed.
    QVERIFY(!ventana.listaUsuarios().at(1).foto().isNull());
    QTest::mouseClick(
        ventana.findChild<QPushButton *>(QStringLiteral("botonDislike")), Qt::LeftButton);
    QTRY_VERIFY(!imagen->pixmap().isNull());

    if (causa == u"directory")
        QVERIFY(QFileInfo(foto).isDir());
    else
        QCOMPARE(leerArchivo(foto), contenido);
    QCOMPARE(leerArchivo(ruta), perfiles);
}

void TestEntradasHostiles::fotoQueNoEsArchivo_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("a FIFO nobody writes to") << "fifo";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a device that never ends (/dev/zero)") << "/dev/zero";
    QTest::newRow("a device that blocks (/dev/stdin of a terminal or pipe)") << "/dev/stdin";
}

// Opening a FIFO to read waits for a writer, for ever; a device may never end: neither is
// opened as a photo. The start-up completes with the placeholder and the one message.
void TestEntradasHostiles::fotoQueNoEsArchivo()
{
#ifndef Q_OS_UNIX
    QSKIP("needs named pipes and devices");
#else
    QFETCH(QString, causa);
    CacheTemporal cache;
    QString foto = causa;
    if (causa.contains(u"fifo")) {
        const QString tubo = m_dir->filePath("foto.jpg");
        QVERIFY(::mkfifo(QFile::encodeName(tubo).constData(), 0600) == 0);
        foto = tubo;
        if (causa == u"link to fifo") {
            foto = m_dir->filePath("enlace.jpg");
            QVERIFY(QFile::link(tubo, foto));
        }
    }
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta,
        cabecera + "Ana,Med,21,1,\"Cine\"," + QFile::encodeName(foto)
            + "\r\nEva,Der,22,0,\"\",:/imagenes/usuario3.jpg\r\n");

    RespondedorModales modales;
    CapturaLog log;
    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Ana"));
    QCOMPARE(mensajesDelPrograma(log), QStringList { prefijoFoto + " \"" + foto + '"' });
    QVERIFY(modales.cajas.isEmpty());
    QTest::mouseClick(
        ventana.findChild<QPushButton *>(QStringLiteral("botonDislike")), Qt::LeftButton);
    QVERIFY(!imagen->pixmap().isNull());
    QCOMPARE(mensajesDelPrograma(log).size(), 1);
    ventana.close();
#endif
}

void TestEntradasHostiles::archivoDeConversacion_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("textos");

    const QByteArray ruido = bytesAlAzar(256 * 1024, 11);
    QTest::newRow("random bytes") << ruido << textosDe(leerConversacion(ruido));

    QTest::newRow("unterminated last line")
        << QByteArray("YO|2024-03-05T09:07:41|uno\nOTRO|2024-03-05T09:08:00|a medio escri")
        << QStringList { "uno", "a medio escri" };
    QTest::newRow("torn after the CR of a CR LF")
        << QByteArray("YO|2024-03-05T09:07:41|uno\r\nYO|2024-03-05T09:08:00|dos\r")
        << QStringList { "uno", "dos" };
    QTest::newRow("torn inside a character")
        << QByteArray("YO|2024-03-05T09:07:41|caf\xC3") << QStringList { "caf\uFFFD" };

    QByteArray millon;
    millon.reserve(36 * 1000 * 1000);
    QStringList textosMillon;
    textosMillon.reserve(1000 * 1000);
    for (int i = 0; i < 1000 * 1000; ++i) {
        const QByteArray texto = "mensaje " + QByteArray::number(i);
        millon += (i % 3 ? "YO|2024-03-05T09:07:41|" : "OTRO|2024-03-05T09:07:41|") + texto + '\n';
        textosMillon << QString::fromLatin1(texto);
    }
    QTest::newRow("1,000,000 lines") << millon << textosMillon;
}

void TestEntradasHostiles::archivoDeConversacion()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, textos);
    const QString archivo = nombreArchivoChat(yo.nombre(), ana.nombre());
    escribirArchivo(archivo, contenido);

    // Every message is there to be shown.
    const QList<MensajeGuardado> leidos = leerConversacion(leerArchivo(archivo));
    QCOMPARE(textosDe(leidos), textos);

    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    // Noise may end in markup or line breaks, which the transcript renders.
    static const QRegularExpression marcado(QStringLiteral("[<&\\n\\r]"));
    if (!textos.isEmpty() && !textos.last().contains(marcado))
        QVERIFY2(
            ultimoParrafo(chat).endsWith(": " + textos.last()), qPrintable(ultimoParrafo(chat)));
    QTRY_VERIFY(ultimoALaVista(chat));
    QCOMPARE(leerArchivo(archivo), contenido);

    // A message sent now lands after all of it, on a line of its own.
    enviar(chat, QStringLiteral("lo último"));
    QTRY_VERIFY(ultimoALaVista(chat));
    QVERIFY(ultimoParrafo(chat).endsWith(QStringLiteral("Tú: lo último")));
    const QByteArray despues = leerArchivo(archivo);
    QVERIFY(despues.startsWith(contenido));
    QByteArray anadido = despues.mid(contenido.size());
    if (!contenido.isEmpty() && !contenido.endsWith('\n')) {
        QVERIFY(anadido.startsWith('\n'));
        anadido.remove(0, 1);
    }
    QVERIFY(anadido.endsWith('\n'));
    anadido.chop(1);
    QVERIFY2(
        lineaGuardada(QStringLiteral("lo último")).match(QString::fromUtf8(anadido)).hasMatch(),
        anadido.constData());
    QCOMPARE(textosDe(leerConversacion(despues)), textos + QStringList { "lo último" });

    // Scrolled back by the user, the transcript stays there when a message is added. (Not
    // to the very top, where the older messages come in and move the view by their height.)
    QScrollBar *barra = transcripcion(chat)->verticalScrollBar();
    if (barra->maximum() > 2) {
        const int leyendo = barra->maximum() / 2;
        barra->setValue(leyendo);
        enviar(chat, QStringLiteral("uno más"));
        QTest::qWait(20);
        QCOMPARE(barra->value(), leyendo);
    }
    chat.close();
}

void TestEntradasHostiles::conversacionQueNoSeGuarda_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("a directory bears the file's name") << "directory";
    // Root writes into a read-only directory; nobody creates a file in one that is gone.
    QTest::newRow("the working directory was removed") << "removed";
    QTest::newRow("the disk is full") << "full";
}

void TestEntradasHostiles::conversacionQueNoSeGuarda()
{
    QFETCH(QString, causa);
    ChatWindow chat(&yo, &ana);
    chat.setObjectName("chat");
    const QString archivo = chat.archivo();
    QTemporaryDir aparte;
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(archivo));
    } else if (causa == u"removed") {
        QVERIFY(aparte.isValid());
        QVERIFY(QDir::setCurrent(aparte.path()));
        QVERIFY(QDir().rmdir(aparte.path()));
    } else {
        if (!QFile::exists("/dev/full"))
            QSKIP("this system has no /dev/full");
        QVERIFY(QFile::link("/dev/full", archivo));
    }

    RespondedorModales modales;
    enviar(chat, QStringLiteral("no se pierde de vista"));
    QCOMPARE(modales.titulos(), QStringList { "Error" });
    QCOMPARE(modales.textos(),
        QStringList { "No se pudo guardar el mensaje en el archivo: chat_aa_dd_bb_cc.txt" });
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("chat"));
    QCOMPARE(ultimoParrafo(chat).section(' ', 1), QStringLiteral("Tú: no se pierde de vista"));

    // Nothing was written anywhere, and once the cause is gone the next message is stored
    // alone, on a whole line.
    if (causa == u"removed") {
        QVERIFY(!QFileInfo::exists(aparte.path()));
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        causa == u"removed" ? QStringList {} : QStringList { archivo });
    if (causa == u"directory")
        QVERIFY(QDir(archivo).isEmpty() && QDir().rmdir(archivo));
    else if (causa == u"full")
        QVERIFY(QFile::remove(archivo));
    enviar(chat, QStringLiteral("ahora sí"));
    QCOMPARE(modales.cajas.size(), 1);
    const QByteArray contenido = leerArchivo(archivo);
    QVERIFY2(lineaGuardada(QStringLiteral("ahora sí"))
                 .match(QString::fromUtf8(contenido.chopped(1)))
                 .hasMatch()
            && contenido.endsWith('\n') && contenido.count('\n') == 1,
        contenido.constData());
}

void TestEntradasHostiles::dosVentanasPorTurnos()
{
    ChatWindow una(&yo, &ana);
    ChatWindow otra(&ana, &yo);
    QCOMPARE(otra.archivo(), una.archivo());
    QStringList enviados;
    for (int i = 0; i < 200; ++i) {
        // Some messages run over several lines, as the field allows.
        const QString texto = i % 10 == 9 ? QStringLiteral("mensaje %1\nsigue").arg(i)
                                          : QStringLiteral("mensaje %1").arg(i);
        enviar(i % 2 ? otra : una, texto);
        enviados << texto;
    }

    const QList<QByteArray> lineas = leerArchivo(una.archivo()).split('\n');
    QStringList esperadas;
    for (const QString &texto : std::as_const(enviados))
        esperadas << texto.split(u'\n');
    QCOMPARE(lineas.size(), esperadas.size() + 1);
    QVERIFY(lineas.last().isEmpty());
    for (qsizetype i = 0, j = 0; i < enviados.size(); ++i) {
        const QStringList partes = enviados[i].split(u'\n');
        QVERIFY2(lineaGuardada(partes.first()).match(QString::fromUtf8(lineas[j])).hasMatch(),
            lineas[j].constData());
        for (qsizetype k = 1; k < partes.size(); ++k)
            QCOMPARE(QString::fromUtf8(lineas[j + k]), partes[k]);
        j += partes.size();
    }
    QCOMPARE(textosDe(leerConversacion(leerArchivo(una.archivo()))), enviados);
}

// A NUL read from the profile file stays in the name, but not in the conversation file's.
void TestEntradasHostiles::nombreConNul()
{
    const Usuario raro(
        QString::fromUtf8("Aa\0Dd", 5), QStringLiteral("Medicina"), 21, true, QString());
    ChatWindow chat(&yo, &raro);
    RespondedorModales modales;
    enviar(chat, QStringLiteral("hola"));
    QVERIFY(modales.cajas.isEmpty());
    QCOMPARE(chat.archivo(), QStringLiteral("chat_aa_dd_bb_cc.txt"));
    QCOMPARE(textosDe(leerConversacion(leerArchivo(chat.archivo()))), QStringList { "hola" });
}

QTEST_MAIN(TestEntradasHostiles)
#include "tst_entradashostiles.moc"
