// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile outside files: the profile file, the photos it names and the conversation
// files. For each, what the user sees, and that nothing else is lost or changed.
#include "chatwindow.h"
#include "mainwindow.h"

#include "apoyo.h"
#include "archivochat.h"
#include "archivodecisiones.h"
#include "causa.h"
#include "conversacion.h"
#include "fotos.h"
#include "perfilcsv.h"
#include "sesion.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <optional>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

namespace {
const QByteArray cabecera = cabeceraPerfiles + "\r\n";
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

QStringList mensajesDelPrograma(const CapturaLog &log)
{
    QStringList lista;
    for (const QString &mensaje : log.mensajes()) {
        if (mensaje.startsWith(prefijoFoto))
            lista << mensaje;
    }
    return lista;
}

QString ultimoParrafo(const QWidget &chat)
{
    QTextBlock bloque = transcripcion(chat)->document()->lastBlock();
    while (bloque.isValid() && bloque.text().isEmpty())
        bloque = bloque.previous();
    QString texto = bloque.text();
    texto.replace(QChar::LineSeparator, u'\n');
    texto.remove(QChar(0x200B));
    return texto;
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

// What a label shows, as the user would select and copy it: rendered markup would leave
// its tags out (and has no room for a selection as long as the text).
QString textoALaVista(QLabel *etiqueta)
{
    etiqueta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    etiqueta->setSelection(0, int(etiqueta->text().size()));
    return etiqueta->selectedText();
}

#ifdef Q_OS_LINUX
// Counts the opens of a file, by anyone, while it lives.
class VigiaDeAperturas
{
public:
    explicit VigiaDeAperturas(const QString &ruta)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_valido = m_fd >= 0
            && inotify_add_watch(m_fd, QFile::encodeName(ruta).constData(), IN_OPEN) >= 0;
    }
    ~VigiaDeAperturas()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valido() const { return m_valido; }
    int aperturas() const
    {
        int cuantas = 0;
        alignas(inotify_event) char eventos[4096];
        for (ssize_t leidos; (leidos = ::read(m_fd, eventos, sizeof eventos)) > 0;) {
            for (ssize_t i = 0; i < leidos;) {
                const auto *evento = reinterpret_cast<const inotify_event *>(eventos + i);
                cuantas += (evento->mask & IN_OPEN) ? 1 : 0;
                i += ssize_t(sizeof(inotify_event)) + evento->len;
            }
        }
        return cuantas;
    }

private:
    int m_fd;
    bool m_valido = false;
};

// Watches a FIFO from a thread of its own: notes whether anybody opened it to read, and
// lets such a reader go on (it reads an empty file) instead of blocking for ever.
class VigiaDeFifo
{
public:
    explicit VigiaDeFifo(const QString &ruta)
        : m_ruta(QFile::encodeName(ruta))
        , m_hilo([this] { vigilar(); })
    { }
    ~VigiaDeFifo()
    {
        m_fin = true;
        m_hilo.join();
    }
    bool leida() const { return m_leida; }

private:
    void vigilar()
    {
        while (!m_fin) {
            // Opening the writing end without blocking succeeds only while a reader has it open.
            const int fd = ::open(m_ruta.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_leida = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const QByteArray m_ruta;
    std::atomic_bool m_fin { false };
    std::atomic_bool m_leida { false };
    std::thread m_hilo;
};

// Ends the run with a message once the process holds this much memory more than when the
// cap was set: a regression that reads /dev/zero for ever must fail the test, not take the
// machine's memory. (A hang is ended by QtTest's own time limit.)
class TopeDeMemoria
{
public:
    explicit TopeDeMemoria(qint64 megasDeMas)
        : m_tope(memoriaResidente() + megasDeMas * 1024 * 1024)
        , m_hilo([this] { vigilar(); })
    { }
    ~TopeDeMemoria()
    {
        {
            std::lock_guard<std::mutex> bloqueo(m_mutex);
            m_fin = true;
        }
        m_aviso.notify_one();
        m_hilo.join();
    }

private:
    static qint64 memoriaResidente()
    {
        long paginas = 0;
        long residentes = 0;
        if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &paginas, &residentes) != 2)
                residentes = 0;
            std::fclose(statm);
        }
        return qint64(residentes) * sysconf(_SC_PAGESIZE);
    }

    void vigilar()
    {
        std::unique_lock<std::mutex> bloqueo(m_mutex);
        while (!m_aviso.wait_for(bloqueo, std::chrono::milliseconds(5), [this] { return m_fin; })) {
            if (memoriaResidente() > m_tope) {
                std::fprintf(stderr, "the test took more than its memory cap: stopped\n");
                std::abort();
            }
        }
    }

    const qint64 m_tope;
    std::mutex m_mutex;
    std::condition_variable m_aviso;
    bool m_fin = false;
    std::thread m_hilo;
};

#endif

// A profile file's field, quoted as a spreadsheet writes it.
QByteArray entreComillas(const QString &campo)
{
    QString citado = campo;
    citado.replace(u'"', QStringLiteral("\"\""));
    return '"' + citado.toUtf8() + '"';
}

QString tablasAnidadas(int profundidad)
{
    return QStringLiteral("<table><tr><td>").repeated(profundidad) + QStringLiteral("x")
        + QStringLiteral("</td></tr></table>").repeated(profundidad);
}
}

class TestEntradasHostiles : public PruebaAislada
{
    Q_OBJECT

private slots:

    void archivoDePerfiles_data();
    void archivoDePerfiles();
    void foto_data();
    void foto();
    void fotoQueNoEsArchivo_data();
    void fotoQueNoEsArchivo();
    void miniaturaHostil_data();
    void miniaturaHostil();
    void archivoDeConversacion_data();
    void archivoDeConversacion();
    void conversacionQueNoSeGuarda_data();
    void conversacionQueNoSeGuarda();
    void envioMientrasOtroTieneElArchivo();
    void nombreConNul();
    void conversacionQueNoEsUnArchivo_data();
    void conversacionQueNoEsUnArchivo();
    void escrituraQueFallaAMitad();
    void tocayos();
    void nombresLargos();
    void dosProgramasALaVez();
    void mensajeLargoSinCortes_data();
    void mensajeLargoSinCortes();
    void nombreEnElChat_data();
    void nombreEnElChat();
    void textoDeFueraEnLaVentana_data();
    void textoDeFueraEnLaVentana();
    void nombreConSaltosYControles_data();
    void nombreConSaltosYControles();
    void pegarEnElMensaje_data();
    void pegarEnElMensaje();
    void archivoDePerfilesGuardadoComo_data();
    void archivoDePerfilesGuardadoComo();
    void decisionesQueNoSonUnArchivo_data();
    void decisionesQueNoSonUnArchivo();
    void decisionesEnDiscoLleno_data();
    void decisionesEnDiscoLleno();
    void decisionesPrivadas();

private:
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
};

void TestEntradasHostiles::archivoDePerfiles_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QString>("aviso"); // how the one box begins, %1 the file; empty: no box

    // Whatever the reader makes of noise, the window takes exactly that, and tells what it
    // skipped.
    const QByteArray ruido = bytesAlAzar(256 * 1024, 7);
    const LecturaPerfiles lectura = leerPerfilesConRecuento(ruido);
    QStringList nombresRuido;
    for (const FilaPerfil &fila : lectura.filas)
        nombresRuido << fila.nombre;
    QTest::newRow("random bytes") << ruido << nombresRuido
                                  << QStringLiteral("Del archivo %1 no se cargaron ");

    QTest::newRow("NUL byte in a name and a photo path")
        << QByteArray(cabecera + bytesDe("Ana\0Ruiz,Med,21,1,\"Cine\",\r\n")
               + bytesDe("Eva,Der,22,0,\"\",fotos/a\0b.jpg\r\n") + "Luz,Arq,23,0,\"\",\r\n")
        << QStringList { QString::fromUtf8("Ana\0Ruiz", 8), "Eva", "Luz" } << QString();

    QTest::newRow("a line of 10 MB between two rows")
        << QByteArray(cabecera + "Ana,Med,21,1,\"Cine\",\r\n" + QByteArray(10 * 1024 * 1024, 'x')
               + "\r\nEva,Der,22,0,\"\",\r\n")
        << QStringList { "Ana", "Eva" }
        << QStringLiteral("Del archivo %1 no se cargaron 1 fila:\n"
                          "• 1 con un número de columnas distinto de seis (línea 3).\n"
                          "Se cargaron 2 perfiles.");

    QByteArray cienMil = cabecera;
    QStringList nombresCienMil;
    for (int i = 0; i < 100000; ++i) {
        cienMil += "Estudiante " + QByteArray::number(i) + ",Carrera,20,0,\"a;b\",\r\n";
        nombresCienMil << QStringLiteral("Estudiante %1").arg(i);
    }
    QTest::newRow("100,000 rows") << cienMil << nombresCienMil << QString();
}

void TestEntradasHostiles::archivoDePerfiles()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, nombres);
    QFETCH(QString, aviso);
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, contenido);

    RespondedorModales modales;
    CapturaLog log;
    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    // A long file's rows past the first come from a worker after the first card.
    QTRY_COMPARE_WITH_TIMEOUT(nombresDe(ventana.listaUsuarios()), nombres, 30000);
    if (aviso.isEmpty()) {
        QCOMPARE(modales.textos(), QStringList {});
    } else {
        QTRY_COMPARE(modales.textos().size(), 1);
        QVERIFY2(modales.textos().first().startsWith(aviso.arg(ruta)),
            qPrintable(modales.textos().first()));
    }
    if (nombres.isEmpty())
        QCOMPARE(etiqueta(ventana, "labelImagen")->text(),
            QStringLiteral("No hay perfiles disponibles"));
    if (!nombres.isEmpty())
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(), "Nombre: " + nombres.first());

    // Read, never written: the file is as it was and nothing was added beside it.
    QCOMPARE(leerArchivo(ruta), contenido);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "usuarios.csv" });
    ventana.close();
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
    clic(ventana, "botonDislike");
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
    clic(ventana, "botonDislike");
    QVERIFY(!imagen->pixmap().isNull());
    QCOMPARE(mensajesDelPrograma(log).size(), 1);
    ventana.close();
#endif
}

void TestEntradasHostiles::miniaturaHostil_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("a link to a private file in the thumbnail's place") << "link";
    QTest::newRow("a dangling link in the thumbnail's place") << "dangling";
    QTest::newRow("a link to /dev/zero in the thumbnail's place") << "zero";
    QTest::newRow("a FIFO in the thumbnail's place") << "fifo";
    QTest::newRow("thumbnail folders anyone may write (0777)") << "0777";
    QTest::newRow("another user's file in the thumbnail's place") << "owner";
    QTest::newRow("a 1 x 1 thumbnail with the photo's keys") << "1x1";
    QTest::newRow("a 5000 x 5000 thumbnail with the photo's keys") << "5000x5000";
    QTest::newRow("a full disk") << "full";
}

// What stands in the thumbnail cache is never written through, read from when it is no
// thumbnail file of the user's, nor waited on: the card shows its own photo, and the
// thumbnail written is a whole one in place of what stood there.
void TestEntradasHostiles::miniaturaHostil()
{
#ifndef Q_OS_UNIX
    QSKIP("links, FIFOs, devices and permissions are Unix ones");
#else
    QFETCH(QString, causa);
    CacheTemporal cache;
    QImage camara(1200, 900, QImage::Format_RGB32);
    camara.fill(Qt::red);
    const QString foto = m_dir->filePath("camara.jpg");
    escribirArchivo(foto, jpeg(camara));
    const ArchivoFoto archivo = *describirArchivoFoto(foto);
    const QString carpeta = cache.miniaturas();
    const QString ruta = carpeta + u'/' + nombreMiniatura(archivo.uri);
    QVERIFY(QDir().mkpath(carpeta));
    const QString privado = m_dir->filePath("privado.txt");
    escribirArchivo(privado, "secreto");
    auto conClaves = [&](const QSize &tamano) {
        QImage imagen(tamano, QImage::Format_RGB32);
        imagen.fill(Qt::green);
        imagen.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(archivo.uri));
        imagen.setText(QStringLiteral("Thumb::MTime"), QString::number(archivo.modificado));
        return imagen.save(ruta, "png");
    };
    if (causa == u"link" || causa == u"dangling" || causa == u"zero" || causa == u"fifo")
        QVERIFY(plantarEnSuLugar(ruta, causa, privado, m_dir->filePath("creado.txt")));
    else if (causa == u"0777")
        QVERIFY(::chmod(QFile::encodeName(carpeta).constData(), 0777) == 0
            && ::chmod(QFile::encodeName(cache.filePath("thumbnails")).constData(), 0777) == 0);
    else if (causa == u"1x1")
        QVERIFY(conClaves(QSize(1, 1)));
    else if (causa == u"5000x5000")
        QVERIFY(conClaves(QSize(5000, 5000)));
    if (causa == u"owner") {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(conClaves(QSize(256, 192)));
        QVERIFY(::chown(QFile::encodeName(ruta).constData(), 65534, 65534) == 0);
    }
    RespondedorModales modales;
    escribirArchivo(m_dir->filePath("usuarios.csv"),
        cabecera + "Ana,Med,21,1,\"Cine\"," + QFile::encodeName(foto) + "\r\n");
    std::optional<LimiteDeTamano> lleno;
    if (causa == u"full") {
        lleno.emplace(0);
        QVERIFY(lleno->isValid());
    }

    {
        // Its photo store waits for the thumbnail's write when it goes.
        MainWindow conFoto(m_dir->filePath("usuarios.csv"));
        conFoto.show();
        QVERIFY(QTest::qWaitForWindowExposed(&conFoto));
        QLabel *imagen = etiqueta(conFoto, "labelImagen");
        QTRY_VERIFY(!imagen->pixmap().isNull());
        const QImage vista = imagen->pixmap().toImage();
        QVERIFY(qRed(vista.pixel(vista.width() / 2, vista.height() / 2)) > 200);
        QCOMPARE(vista.size(), QSize(1200, 900).scaled(cajaFoto, Qt::KeepAspectRatio));
        conFoto.close();
    }
    QCOMPARE(leerArchivo(privado), QByteArray("secreto"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("creado.txt")));
    if (causa == u"full") {
        QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        return;
    }
    QTRY_VERIFY(cargarFoto(foto, limiteFotoPantalla()).desdeMiniatura);
    const QFileInfo escrita(ruta);
    QVERIFY(escrita.isFile() && !escrita.isSymLink());
    QCOMPARE(escrita.ownerId(), uint(::geteuid()));
    QCOMPARE(QImage(ruta, "png").size(), QSize(256, 192));
    QCOMPARE(QFileInfo(carpeta).permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    QVERIFY(modales.cajas.isEmpty());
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

    QTest::newRow("lines ending in CR alone") << QByteArray(
        "YO|2024-03-05T09:07:41|uno\rOTRO|2024-03-05T09:08:00|dos\rsigue\r"
        "YO|2024-03-05T09:09:00|tres\r") << QStringList { "uno", "dos\nsigue", "tres" };

    // Longer than a message is shown: its start, cut between characters, under a line that
    // says so; the file keeps it whole.
    const QByteArray cienMegas = QByteArray("añ").repeated(100 * 1000 * 1000 / 3);
    const QString principio = QStringLiteral("añ").repeated(largoMostradoDeMensajeLargo / 3) + u'a';
    QTest::newRow("a line of 100 MB")
        << "OTRO|2024-03-05T09:07:41|" + cienMegas + '\n'
        << QStringList { QStringLiteral(
                             "mensaje demasiado largo (100 MB): se muestra el principio\n")
               + principio };
    QTest::newRow("a line of 50 MB between two messages")
        << "YO|2024-03-05T09:07:41|antes\nOTRO|2024-03-05T09:08:00|"
            + cienMegas.first(cienMegas.size() / 2) + "\nYO|2024-03-05T09:09:00|después\n"
        << QStringList { QStringLiteral("antes"),
               QStringLiteral("mensaje demasiado largo (50 MB): se muestra el principio\n")
                   + principio,
               QStringLiteral("después") };
}

void TestEntradasHostiles::archivoDeConversacion()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, textos);
    const QString archivo = nombreArchivoPorNombres(yo.nombre(), ana.nombre());
    escribirArchivo(archivo, contenido);

    // Every message is there to be shown.
    const QList<MensajeGuardado> leidos = leerConversacion(leerArchivo(archivo));
    QCOMPARE(textosDe(leidos), textos);

    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    // Noise may end in markup or line breaks, which the transcript renders.
    static const QRegularExpression marcado(QStringLiteral("[<&\\n\\r]"));
    const bool cortado = !textos.isEmpty() && textos.last().startsWith(u"mensaje demasiado largo");
    if (!textos.isEmpty() && (cortado || !textos.last().contains(marcado)))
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
    if (contenido.endsWith('\r')) {
        // A CR LF torn after its CR only gets its LF.
        QVERIFY(anadido.startsWith('\n'));
        anadido.remove(0, 1);
    } else if (!contenido.isEmpty() && !contenido.endsWith('\n')) {
        QVERIFY(anadido.startsWith(finDeLinea));
        anadido.remove(0, finDeLinea.size());
    }
    QVERIFY(anadido.endsWith(finDeLinea));
    anadido.chop(finDeLinea.size());
    QVERIFY2(
        lineaGuardada(QStringLiteral("lo último")).match(QString::fromUtf8(anadido)).hasMatch(),
        anadido.constData());
    QCOMPARE(textosDe(leerConversacion(despues)), textos + QStringList { "lo último" });

    // Scrolled back by the user, the transcript stays there when a message comes in (not
    // to the very top, where the older messages come in and move the view by their height);
    // one sent takes the view to itself.
    QScrollBar *barra = transcripcion(chat)->verticalScrollBar();
    if (barra->maximum() > 2) {
        const int leyendo = barra->maximum() / 2;
        barra->setValue(leyendo);
        chat.agregarMensaje(QStringLiteral("uno más"), false);
        QTest::qWait(20);
        QCOMPARE(barra->value(), leyendo);
        enviar(chat, QStringLiteral("otro más"));
        QTRY_VERIFY(ultimoALaVista(chat));
        QVERIFY(ultimoParrafo(chat).endsWith(QStringLiteral("Tú: otro más")));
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
    QTest::newRow("the file is read-only") << "read-only";
    QTest::newRow("another program holds the file") << "locked";
}

void TestEntradasHostiles::conversacionQueNoSeGuarda()
{
    QFETCH(QString, causa);
    ChatWindow chat(&yo, &ana);
    chat.setObjectName("chat");
    const QString archivo = chat.archivo();
    QTemporaryDir aparte;
#ifdef Q_OS_WIN
    std::optional<ArchivoBloqueado> bloqueo;
#else
    // Another open of the file holds the lock, as another program would.
    QFile otro(archivo);
    fijarEsperaDelCerrojo(20);
    const auto restablecer = qScopeGuard([] { fijarEsperaDelCerrojo(3000); });
#endif
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(archivo));
    } else if (causa == u"read-only") {
        escribirArchivo(archivo, {});
        QVERIFY(QFile::setPermissions(archivo, QFileDevice::ReadOwner));
        // Root, for one, writes the file whatever its permissions say.
        if (QFile(archivo).open(QIODevice::WriteOnly | QIODevice::Append))
            QSKIP("this user writes files without write permission (root does), so the case "
                  "cannot be made here");
    } else if (causa == u"locked") {
#ifdef Q_OS_WIN
        escribirArchivo(archivo, {});
        bloqueo.emplace(archivo);
        QVERIFY(bloqueo->isValid());
#else
        escribirArchivo(archivo, {});
        QVERIFY(otro.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(otro.handle(), LOCK_EX | LOCK_NB), 0);
#endif
    } else if (causa == u"removed") {
#ifdef Q_OS_WIN
        QSKIP("Windows does not remove a folder that a program works in");
#endif
        QVERIFY(aparte.isValid());
        QVERIFY(QDir::setCurrent(aparte.path()));
        QVERIFY(QDir().rmdir(aparte.path()));
    }

    RespondedorModales modales;
    {
        std::optional<LimiteDeTamano> lleno;
        if (causa == u"full") {
#ifndef Q_OS_UNIX
            QSKIP("the file size limit that stands for a full disk is a Unix one");
#endif
            lleno.emplace(0);
            QVERIFY(lleno->isValid());
        }
        enviar(chat, QStringLiteral("no se pierde de vista"));
        // A file another program holds is waited for off the GUI thread, the message pending
        // (on Windows, its opening is refused at once).
        if (causa == u"locked" && QSysInfo::productType() != u"windows")
            QCOMPARE(ultimoParrafo(chat).section(' ', 1),
                QStringLiteral("Tú: no se pierde de vista (pendiente)"));
        QTRY_COMPARE(modales.titulos(), QStringList { "Error" });
    }
    // The box's first line as ever; the cause on the second.
    const QHash<QString, QString> explicaciones { { "directory", "En su lugar hay una carpeta." },
        { "removed", "La carpeta que debe contenerlo no existe." },
        { "full", "El disco está lleno." }, { "read-only", "No hay permiso para usarlo." },
        { "locked", "Otro programa lo tiene bloqueado." } };
    QCOMPARE(modales.textos(),
        QStringList { "No se pudo guardar el mensaje en el archivo: chat_aa_dd_bb_cc.txt\n"
            + explicaciones.value(causa) });
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("chat"));
    // The message stays in view, alone and greyed, marked as not saved; its text is back in
    // the field, to be sent again.
    QCOMPARE(ultimoParrafo(chat).section(' ', 1),
        QStringLiteral("Tú: no se pierde de vista (no guardado)"));
    QVERIFY(!transcripcion(chat)->toPlainText().contains(u'\n'));
    QCOMPARE(transcripcion(chat)
                 ->document()
                 ->lastBlock()
                 .begin()
                 .fragment()
                 .charFormat()
                 .foreground()
                 .color(),
        QColor(QStringLiteral("gray")));
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("no se pierde de vista"));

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
    else if (causa == u"read-only")
        QVERIFY(QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#ifdef Q_OS_WIN
    else if (causa == u"locked")
        bloqueo.reset();
#else
    else if (causa == u"locked")
        otro.close();
#endif
    enviar(chat, QStringLiteral("ahora sí"));
    QCOMPARE(modales.cajas.size(), 1);
    QVERIFY(texto(chat, "txtMensaje")->toPlainText().isEmpty());
    const QByteArray contenido = leerArchivo(archivo);
    QVERIFY2(lineaGuardada(QStringLiteral("ahora sí"))
                 .match(QString::fromUtf8(contenido.chopped(finDeLinea.size())))
                 .hasMatch()
            && contenido.endsWith(finDeLinea) && contenido.count('\n') == 1,
        contenido.constData());
}

// While another program holds the file, what is sent waits for it off the GUI thread, shown
// as pending and in order: the field takes keys meanwhile, and each message goes in once the
// file is let go.
void TestEntradasHostiles::envioMientrasOtroTieneElArchivo()
{
    ChatWindow chat(&yo, &ana);
    const QString archivo = chat.archivo();
    escribirArchivo(archivo, {});
#ifdef Q_OS_WIN
    QSKIP("a file another Windows program holds open is refused at its opening, and told at "
          "once (conversacionQueNoSeGuarda), not waited for");
#else
    QFile otro(archivo);
    QVERIFY(otro.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(otro.handle(), LOCK_EX | LOCK_NB), 0);
#endif
    // Far longer than the test: the file is let go well within it.
    fijarEsperaDelCerrojo(600000);
    const auto restablecer = qScopeGuard([] { fijarEsperaDelCerrojo(3000); });
    RespondedorModales modales;
    enviar(chat, QStringLiteral("primero"));
    enviar(chat, QStringLiteral("segundo"));
    auto parrafos = [&chat] {
        return transcripcion(chat)->toPlainText().split(u'\n').replaceInStrings(
            QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d\\] ")), QString());
    };
    QCOMPARE(parrafos(), (QStringList { "Tú: primero (pendiente)", "Tú: segundo (pendiente)" }));
    QVERIFY(texto(chat, "txtMensaje")->toPlainText().isEmpty());
    QTest::keyClicks(texto(chat, "txtMensaje"), QStringLiteral("sigo escribiendo"));
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("sigo escribiendo"));
    QVERIFY(leerArchivo(archivo).isEmpty());

#ifndef Q_OS_WIN
    otro.close();
#endif
    QTRY_COMPARE(parrafos(), (QStringList { "Tú: primero", "Tú: segundo" }));
    QCOMPARE(
        textosDe(leerConversacion(leerArchivo(archivo))), (QStringList { "primero", "segundo" }));
    QVERIFY(modales.cajas.isEmpty());
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("sigo escribiendo"));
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

void TestEntradasHostiles::conversacionQueNoEsUnArchivo_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("dangling link into a folder of the user's") << "dangling";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("device") << "device";
}

// Nothing in the file's place is followed, opened for good or waited on: the chat opens
// empty, a send says it was not saved, and nothing anywhere changes.
void TestEntradasHostiles::conversacionQueNoEsUnArchivo()
{
#ifndef Q_OS_UNIX
    QSKIP("links, FIFOs and device files in the working folder are Unix ones");
#else
    QFETCH(QString, causa);
    const QString archivo = nombreArchivoPorNombres(yo.nombre(), ana.nombre());
    QTemporaryDir casa;
    QVERIFY(casa.isValid());
    const QByteArray bashrc = "export PATH\n";
    escribirArchivo(casa.filePath(".bashrc"), bashrc);
    QVERIFY(QDir(casa.path()).mkdir("autostart"));
    const QString autostart = casa.filePath("autostart/kerimba.desktop");
    if (!plantarEnSuLugar(archivo, causa, casa.filePath(".bashrc"), autostart)) {
        QVERIFY2(causa == u"device", qPrintable(causa));
        QSKIP("only root makes device files");
    }
    const QFileInfo antes(archivo);

    ChatWindow chat(&yo, &ana);
    chat.setObjectName("chat");
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    QVERIFY(transcripcion(chat)->toPlainText().isEmpty());
    RespondedorModales modales;
    enviar(chat, QStringLiteral("hola"));
    const bool esEnlace = causa == u"link" || causa == u"dangling" || causa == u"zero";
    QCOMPARE(modales.textos(),
        QStringList { "No se pudo guardar el mensaje en el archivo: chat_aa_dd_bb_cc.txt\n"
            + (esEnlace ? QStringLiteral("En su lugar hay un enlace simbólico, y Kerimba no "
                                         "escribe a través de enlaces.")
                        : QStringLiteral("En su lugar hay algo que no es un archivo normal.")) });
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("chat"));
    QVERIFY(ultimoParrafo(chat).endsWith(QStringLiteral("Tú: hola (no guardado)")));
    QCOMPARE(texto(chat, "txtMensaje")->toPlainText(), QStringLiteral("hola"));
    chat.close();

    const QFileInfo despues(archivo);
    QCOMPARE(despues.isSymLink(), antes.isSymLink());
    QCOMPARE(despues.symLinkTarget(), antes.symLinkTarget());
    QVERIFY(despues.isSymLink() || !despues.isFile()); // no file put in its place
    QCOMPARE(leerArchivo(casa.filePath(".bashrc")), bashrc);
    QVERIFY(!QFileInfo::exists(autostart));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList { archivo });
#endif
}

// A disk that fills up in the middle of a message: the user is told, and the file is
// byte for byte what it was, so the message does not come back in the next chat.
void TestEntradasHostiles::escrituraQueFallaAMitad()
{
#ifndef Q_OS_UNIX
    QSKIP("the file size limit that stands for a full disk is a Unix one");
#else
    const QString archivo = nombreArchivoPorNombres(yo.nombre(), ana.nombre());
    const QByteArray antes = "OTRO|2024-03-05T09:07:41|hola\nYO|2024-03-05T09:08:00|a medio";
    escribirArchivo(archivo, antes);
    const QString largo = QString(725, u'x');
    {
        ChatWindow chat(&yo, &ana);
        RespondedorModales modales;
        {
            const LimiteDeTamano lleno(antes.size() + 466);
            QVERIFY(lleno.isValid());
            enviar(chat, largo);
        }
        QCOMPARE(modales.textos(),
            QStringList { "No se pudo guardar el mensaje en el archivo: chat_aa_dd_bb_cc.txt\n"
                          "El disco está lleno." });
    }
    QCOMPARE(leerArchivo(archivo), antes);
    ChatWindow otra(&yo, &ana);
    QVERIFY(!transcripcion(otra)->toPlainText().contains(largo));
    QCOMPARE(textosDe(leerConversacion(leerArchivo(archivo))), (QStringList { "hola", "a medio" }));
#endif
}

// Namesakes, and names that only differ in case, "_" against a space, "/" or their
// Unicode form, each have a conversation of their own; the first of them keeps the file
// it had, and a file stored under the decomposed form of a name is still found.
void TestEntradasHostiles::tocayos()
{
    const QString luciaCompuesta = QString::fromUtf8("Luc\u00eda Paz");
    const QString luciaDescompuesta = QString::fromUtf8("Luci\u0301a Paz");
    const QString ines = QString::fromUtf8("In\u00e9s");
    QByteArray perfiles = cabecera + "Bb Cc,Informática,22,0,\"\",\r\n";
    const QStringList nombres { "Ana Ruiz", "Ana Ruiz", "ana ruiz", "Ana_Ruiz", "Ana/Ruiz",
        luciaCompuesta, luciaDescompuesta, ines };
    for (qsizetype i = 0; i < nombres.size(); ++i)
        perfiles += nombres[i].toUtf8() + ",Carrera " + QByteArray::number(i) + ",21,1,\"\",\r\n";
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, perfiles);
    // From before: the shared file of every Ana Ruiz, and Inés's under its decomposed name.
    escribirArchivo("chat_ana_ruiz_bb_cc.txt", "OTRO|2024-03-05T09:00:00|de antes\n");
    const QString inesDescompuesto = QString::fromUtf8("chat_bb_cc_ine\u0301s.txt");
    escribirArchivo(inesDescompuesto, "OTRO|2024-03-05T09:00:00|de Inés\n");

    RespondedorModales modales;
    MainWindow ventana(ruta);
    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QCOMPARE(usuarios.size(), nombres.size() + 1);
    QStringList archivos;
    for (qsizetype i = 1; i < usuarios.size(); ++i) {
        ChatWindow chat(&usuarios.at(0), &usuarios.at(i));
        archivos << chat.archivo();
        enviar(chat, QStringLiteral("para %1").arg(i));
    }
    QVERIFY(modales.cajas.isEmpty());
    QCOMPARE(QSet<QString>(archivos.cbegin(), archivos.cend()).size(), archivos.size());
    QCOMPARE(archivos.first(), QStringLiteral("chat_ana_ruiz_bb_cc.txt"));
    QCOMPARE(archivos.at(5), QString::fromUtf8("chat_bb_cc_luc\u00eda_paz.txt"));
    QCOMPARE(archivos.last(), inesDescompuesto);

    for (qsizetype i = 0; i < archivos.size(); ++i) {
        QStringList esperados { QStringLiteral("para %1").arg(i + 1) };
        if (i == 0)
            esperados.prepend("de antes");
        if (i == archivos.size() - 1)
            esperados.prepend("de Inés");
        QCOMPARE(textosDe(leerConversacion(leerArchivo(archivos[i]))), esperados);
        // Opened again, each chat shows its own conversation alone.
        ChatWindow otraVez(&usuarios.at(0), &usuarios.at(i + 1));
        QCOMPARE(otraVez.archivo(), archivos[i]);
        QVERIFY(ultimoParrafo(otraVez).endsWith(esperados.last()));
    }
}

// Long compound names still make a file the system takes.
void TestEntradasHostiles::nombresLargos()
{
    const Usuario largo(
        QString::fromUtf8("María de los Ángeles ").repeated(7), "Medicina", 21, true, QString());
    const Usuario otro(
        QString::fromUtf8("José Ñúñez ").repeated(12), "Derecho", 22, false, QString());
    QVERIFY(QStringLiteral("chat_%1_%2.txt")
                .arg(claveNombre(largo.nombre()), claveNombre(otro.nombre()))
                .toUtf8()
                .size()
        > 300);
    RespondedorModales modales;
    QString archivo;
    {
        ChatWindow chat(&otro, &largo);
        archivo = chat.archivo();
        enviar(chat, QStringLiteral("hola"));
    }
    QVERIFY(modales.cajas.isEmpty());
    QVERIFY(archivo.toUtf8().size() <= 255);
    QCOMPARE(textosDe(leerConversacion(leerArchivo(archivo))), QStringList { "hola" });
    ChatWindow alReves(&largo, &otro);
    QCOMPARE(alReves.archivo(), archivo);
    QVERIFY(ultimoParrafo(alReves).endsWith(QStringLiteral("hola")));
}

// Two programs appending to one conversation at once: every message on a line of its own,
// none torn, no blank line, each program's messages in the order it sent them.
void TestEntradasHostiles::dosProgramasALaVez()
{
    const QString archivo = nombreArchivoPorNombres(yo.nombre(), ana.nombre());
    // A torn line first: each program looks at the last byte before it appends.
    escribirArchivo(archivo, "OTRO|2024-03-05T09:00:00|a medio");
    constexpr int porPrograma = 3000;
    QProcess uno;
    QProcess otro;
    // Beside this test: a path compiled in would be a Unix one under Wine.
    const QString agregador = QCoreApplication::applicationDirPath() + QStringLiteral("/agregador");
    uno.start(agregador, { archivo, "uno", QString::number(porPrograma) });
    otro.start(agregador, { archivo, "otro", QString::number(porPrograma) });
    for (QProcess *programa : { &uno, &otro }) {
        QVERIFY2(programa->waitForStarted(), qPrintable(programa->errorString()));
        QVERIFY(programa->waitForFinished(120000));
        QCOMPARE(programa->exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa->exitCode(), 0);
    }

    const QString contenido = QString::fromUtf8(leerArchivo(archivo));
    const QString fin = QString::fromLatin1(finDeLinea);
    QVERIFY(contenido.endsWith(fin));
    const QStringList lineas = contenido.chopped(fin.size()).split(fin);
    QCOMPARE(lineas.size(), 2 * porPrograma + 1);
    QCOMPARE(lineas.first(), QStringLiteral("OTRO|2024-03-05T09:00:00|a medio"));
    int siguienteUno = 0;
    int siguienteOtro = 0;
    static const QRegularExpression forma(
        QStringLiteral("^YO\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\|(uno|otro) (\\d+)$"));
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QRegularExpressionMatch partes = forma.match(lineas[i]);
        QVERIFY2(partes.hasMatch(), qPrintable(lineas[i]));
        int &siguiente = partes.captured(1) == u"uno" ? siguienteUno : siguienteOtro;
        QCOMPARE(partes.captured(2).toInt(), siguiente);
        ++siguiente;
    }
    QCOMPARE(siguienteUno, porPrograma);
    QCOMPARE(siguienteOtro, porPrograma);
}

void TestEntradasHostiles::mensajeLargoSinCortes_data()
{
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("300 KB of one letter") << QString(300 * 1024, u'x');
    QTest::newRow("1 MB of one letter") << QString(1024 * 1024, u'x');
    QTest::newRow("1 MB of less-than signs") << QString(1024 * 1024, u'<');
    QTest::newRow("1 MB of unclosed tags") << QStringLiteral("<b>").repeated(1024 * 1024 / 3);
}

// A long message without a place to break a line is sent, shown in view and replayed whole:
// the transcript breaks its lines anywhere.
void TestEntradasHostiles::mensajeLargoSinCortes()
{
    QFETCH(QString, mensaje);
    {
        ChatWindow chat(&yo, &ana);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));
        enviar(chat, mensaje);
        chat.grab();
        QCOMPARE(
            ultimoParrafo(chat).size(), mensaje.size() + QStringLiteral("[hh:mm] Tú: ").size());
        QVERIFY(ultimoParrafo(chat).endsWith(mensaje));
        QTRY_VERIFY(ultimoALaVista(chat));
        QVERIFY(transcripcion(chat)->horizontalScrollBar()->maximum() == 0);
        chat.close();
    }
    QCOMPARE(
        textosDe(leerConversacion(leerArchivo("chat_aa_dd_bb_cc.txt"))), QStringList { mensaje });

    ChatWindow otraVez(&yo, &ana);
    otraVez.show();
    QVERIFY(QTest::qWaitForWindowExposed(&otraVez));
    otraVez.grab();
    QVERIFY(ultimoParrafo(otraVez).endsWith(mensaje));
    QTRY_VERIFY(ultimoALaVista(otraVez));
    otraVez.close();
}

void TestEntradasHostiles::nombreEnElChat_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("carrera");
    QTest::newRow("image of a local file") << "<img src=\"/etc/passwd\">Ana"
                                           << "Medicina";
    QTest::newRow("endless device as image") << "<img src=/dev/zero>"
                                             << "<img src='/dev/zero'>";
    QTest::newRow("FIFO as image") << "<img src=\"tuberia\">"
                                   << "<img src=\"tuberia\">";
    QTest::newRow("link") << "<a href=\"file:///etc/passwd\">Ana</a>"
                          << "<a href=https://ejemplo.org>Medicina</a>";
    QTest::newRow("25 nested tables") << QStringLiteral("<table><tr><td>").repeated(25) + "Ana"
                                      << QStringLiteral("<table><tr><td>").repeated(25);
    QTest::newRow("5,000 nested tables")
        << QStringLiteral("<table><tr><td>").repeated(5000) << "Medicina";
    QTest::newRow("bold and entities") << "<b>Ana</b> &amp; Eva"
                                       << "<i>Medicina</i> &lt;";
    QTest::newRow("style sheet") << "<style>*{background:url(/dev/zero)}</style>Ana"
                                 << "Medicina";
}

// Names and degrees in the chat's header, title and transcript are plain text: shown as
// they are written, and nothing in them is opened or laid out as markup.
void TestEntradasHostiles::nombreEnElChat()
{
    QFETCH(QString, nombre);
    QFETCH(QString, carrera);
#ifdef Q_OS_UNIX
    if (nombre.contains("tuberia") && mkfifo("tuberia", 0600) != 0)
        QSKIP("no FIFO here");
#else
    if (nombre.contains("tuberia"))
        QSKIP("Windows has no FIFO to name in an image");
#endif
    const Usuario otra(nombre, carrera, 21, true, QString());
    ChatWindow primero(&yo, &otra);
    escribirArchivo(primero.archivo(), "OTRO|2024-03-05T10:00:00|hola\n");

    ChatWindow chat(&yo, &otra);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    chat.agregarMensaje(QStringLiteral("y esto"), false, QDateTime::currentDateTime());
    chat.grab();
    QCOMPARE(chat.windowTitle(), "Chat con " + nombre);
    QCOMPARE(etiqueta(chat, "labelNombre")->text(), "Chat con: " + nombre);
    QCOMPARE(etiqueta(chat, "labelCarrera")->text(), "Carrera: " + carrera);
    for (const char *cabecera : { "labelNombre", "labelCarrera" })
        QCOMPARE(etiqueta(chat, cabecera)->textFormat(), Qt::PlainText);
    QStringList remitentes;
    for (QTextBlock bloque = transcripcion(chat)->document()->begin(); bloque.isValid();
         bloque = bloque.next()) {
        if (bloque.text().startsWith(u'['))
            remitentes
                << bloque.text().remove(QChar(0x200B)).mid(8).section(QStringLiteral(": "), 0, -2);
        for (auto it = bloque.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
    }
    // A name too long for a file name leaves no conversation to replay here.
    if (QFile::exists(chat.archivo()))
        QCOMPARE(remitentes, (QStringList { nombre, nombre }));
    else
        QCOMPARE(remitentes, QStringList { nombre });
    QVERIFY(transcripcion(chat)->document()->rootFrame()->childFrames().isEmpty());
    chat.close();
}

// Names, degrees and interests are shown as typed, whatever markup they hold: no label, box
// or list renders it, so nothing they name is opened, laid out or followed.
void TestEntradasHostiles::textoDeFueraEnLaVentana_data()
{
    QTest::addColumn<QString>("texto"); // @DIR@ stands for the working directory
    QTest::addColumn<QString>("recurso"); // what the markup points at, made by the test

    QTest::newRow("image of a local file") << "<img src=\"@DIR@/foto.png\">Ana"
                                           << "file";
    QTest::newRow("image of /dev/zero") << "<img src=\"/dev/zero\">Ana"
                                        << "";
    QTest::newRow("image of a FIFO") << "<img src=\"@DIR@/fifo\">Ana"
                                     << "fifo";
    QTest::newRow("link") << "<a href=\"file:///etc/passwd\">Ana</a>"
                          << "";
    QTest::newRow("tables 25 deep") << tablasAnidadas(25) << "";
    QTest::newRow("tables 5,000 deep") << tablasAnidadas(5000) << "";
}

void TestEntradasHostiles::textoDeFueraEnLaVentana()
{
    QFETCH(QString, texto);
    QFETCH(QString, recurso);
    texto.replace(QStringLiteral("@DIR@"), m_dir->path());
    // The opens of the file and the FIFO, and the memory taken, are watched through Linux's
    // inotify and /proc; elsewhere what the windows show is checked alone.
#ifdef Q_OS_LINUX
    const TopeDeMemoria tope(1024);
    std::unique_ptr<VigiaDeAperturas> vigiaArchivo;
    std::unique_ptr<VigiaDeFifo> vigiaFifo;
#endif
    if (recurso == u"file") {
        QImage foto(64, 400, QImage::Format_RGB32);
        foto.fill(Qt::red);
        QVERIFY(foto.save(m_dir->filePath("foto.png")));
#ifdef Q_OS_LINUX
        vigiaArchivo = std::make_unique<VigiaDeAperturas>(m_dir->filePath("foto.png"));
        QVERIFY(vigiaArchivo->valido());
#endif
    } else if (recurso == u"fifo") {
#ifdef Q_OS_LINUX
        QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath("fifo")).constData(), 0600) == 0);
        vigiaFifo = std::make_unique<VigiaDeFifo>(m_dir->filePath("fifo"));
#else
        QSKIP("Windows has no FIFOs in its folders");
#endif
    }

    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta,
        cabecera + "Yo,Inf,22,0,x,\r\n" + entreComillas(texto) + ',' + entreComillas(texto)
            + ",21,1," + entreComillas(texto) + ",\r\n");

    RespondedorModales modales;
    QStringList enLaCaja;
    QList<qsizetype> botones;
    modales.alVerCaja = [&](const CajaVista &) {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        enLaCaja << textoALaVista(etiqueta(*caja, "qt_msgbox_label"));
        botones << caja->buttons().size();
    };
    QStringList enLaLista;
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        const auto *lista = dialogo->findChild<QListWidget *>();
        for (int i = 0; lista && i < lista->count(); ++i)
            enLaLista << lista->item(i)->text();
        qobject_cast<QDialog *>(dialogo)->reject();
    };

    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(ventana.listaUsuarios().size(), 2);
    const Usuario &otro = ventana.listaUsuarios().at(1);
    QCOMPARE(otro.nombre(), texto);
    QCOMPARE(otro.carrera(), texto);

    // The card.
    clic(ventana, "botonDislike");
    QCOMPARE(ventana.indiceMostrado(), 1);
    QCOMPARE(textoALaVista(etiqueta(ventana, "labelNombre")), "Nombre: " + texto);
    QCOMPARE(textoALaVista(etiqueta(ventana, "labelCarrera")), "Carrera: " + texto);
    QCOMPARE(
        textoALaVista(etiqueta(ventana, "labelIntereses")), "Intereses: " + otro.textoIntereses());

    // The match box, then the end of the profiles.
    clic(ventana, "botonLike");
    const QString anuncio = "¡Tienes un match con " + texto + '!';
    QCOMPARE(modales.titulos(), (QStringList { "¡Match!", "Fin" }));
    QCOMPARE(modales.textos().first(), anuncio);
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("MainWindow"));
    QCOMPARE(enLaCaja.first(), anuncio);
    QCOMPARE(botones.first(), 1);

    // The matches list.
    clic(ventana, "btnVerMatches");
    QCOMPARE(enLaLista, QStringList { texto });

#ifdef Q_OS_LINUX
    if (vigiaArchivo)
        QCOMPARE(vigiaArchivo->aperturas(), 0);
    if (vigiaFifo)
        QVERIFY(!vigiaFifo->leida());
#endif
    ventana.close();
}

void TestEntradasHostiles::nombreConSaltosYControles_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("enUnaLinea"); // in the matches list and the chat's title
    QTest::addColumn<QString>("archivo");
    QTest::newRow("line separator") << "Ana\u2028Bel"
                                    << "Ana↵Bel"
                                    << "chat_anabel_yo.txt";
    QTest::newRow("paragraph separator and LF") << "Ana\u2029Bel\nCruz"
                                                << "Ana↵Bel↵Cruz"
                                                << "chat_anabel_cruz_yo.txt";
    QTest::newRow("right-to-left override") << "\u202Etxt.exe"
                                            << "\u202Etxt.exe"
                                            << "chat_txt.exe_yo.txt";
    QTest::newRow("isolates and marks") << "\u2066Ana\u2069\u200E\u200F\u061C"
                                        << "\u2066Ana\u2069\u200E\u200F\u061C"
                                        << "chat_ana_yo.txt";
}

// A name with line breaks is one row of the matches list and one line of a title, its breaks
// shown; what reorders or breaks a file list stays out of its conversation file's name.
void TestEntradasHostiles::nombreConSaltosYControles()
{
    QFETCH(QString, nombre);
    QFETCH(QString, enUnaLinea);
    QFETCH(QString, archivo);
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(
        ruta, cabecera + "Yo,Inf,22,0,x,\r\n" + entreComillas(nombre) + ",Med,21,1,y,\r\n");

    RespondedorModales modales;
    QStringList enLaLista;
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        const auto *lista = dialogo->findChild<QListWidget *>();
        for (int i = 0; lista && i < lista->count(); ++i)
            enLaLista << lista->item(i)->text();
        qobject_cast<QDialog *>(dialogo)->reject();
    };
    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(ventana.listaUsuarios().at(1).nombre(), nombre);
    clic(ventana, "botonDislike");
    clic(ventana, "botonLike");
    QCOMPARE(modales.titulos().first(), "¡Match!");
    clic(ventana, "btnVerMatches");
    QCOMPARE(enLaLista, QStringList { enUnaLinea });

    QVERIFY(QMetaObject::invokeMethod(&ventana, "abrirChatConUsuario", Q_ARG(int, 0)));
    const auto chats = ventana.findChildren<ChatWindow *>();
    QCOMPARE(chats.size(), 1);
    QCOMPARE(chats.first()->windowTitle(), "Chat con " + enUnaLinea);
    QCOMPARE(QFileInfo(chats.first()->archivo()).fileName(), archivo);
    enviar(*chats.first(), QStringLiteral("hola"));
    QVERIFY(QFile::exists(archivo));
    ventana.close();
}

void TestEntradasHostiles::pegarEnElMensaje_data()
{
    QTest::addColumn<QString>("formato"); // the pasted data's type; @DIR@: the working directory
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("textoPlano"); // its plain text, "" when it has none
    QTest::addColumn<QString>("recurso"); // what the data points at, made by the test
    QTest::addColumn<QString>("pegado"); // what the field holds then

    QTest::newRow("HTML image of /dev/zero") << "text/html"
                                             << "<img src=\"/dev/zero\">hola"
                                             << "hola"
                                             << ""
                                             << "hola";
    QTest::newRow("HTML image of a FIFO") << "text/html"
                                          << "<b>hola</b><img src=\"@DIR@/fifo\">"
                                          << "hola"
                                          << "fifo"
                                          << "hola";
    QTest::newRow("HTML image of a private picture, file://")
        << "text/html"
        << "<p>mira <img src=\"file://@DIR@/secreta.png\"></p>"
        << "mira"
        << "file"
        << "mira";
    QTest::newRow("HTML with no plain text") << "text/html"
                                             << "<img src=\"file://@DIR@/secreta.png\">hola"
                                             << ""
                                             << "file"
                                             << "";
    QTest::newRow("rich text of the program's own kind") << "application/x-qrichtext"
                                                         << "<img src=\"/dev/zero\">hola"
                                                         << "hola"
                                                         << ""
                                                         << "hola";
    QTest::newRow("Markdown image of a FIFO") << "text/markdown"
                                              << "hola ![x](@DIR@/fifo)"
                                              << "hola ![x](@DIR@/fifo)"
                                              << "fifo"
                                              << "hola ![x](@DIR@/fifo)";
    QTest::newRow("a picture's data") << "image/png"
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("a picture's file:// address, pasted as its address")
        << "text/uri-list"
        << "file://@DIR@/secreta.png"
        << ""
        << "file"
        << "file://@DIR@/secreta.png";
    QTest::newRow("markup as plain text stays as typed") << "text/plain"
                                                         << ""
                                                         << "<img src=\"/dev/zero\">hola"
                                                         << ""
                                                         << "<img src=\"/dev/zero\">hola";
}

// A paste into the message field takes its plain text and nothing else: no markup it holds
// is laid out, and nothing it names is opened.
void TestEntradasHostiles::pegarEnElMensaje()
{
    QFETCH(QString, formato);
    QFETCH(QString, datos);
    QFETCH(QString, textoPlano);
    QFETCH(QString, recurso);
    QFETCH(QString, pegado);
    for (QString *conDir : { &datos, &textoPlano, &pegado })
        conDir->replace(QStringLiteral("@DIR@"), m_dir->path());
#ifndef Q_OS_LINUX
    QSKIP("the opens of a file and a FIFO are watched through Linux's inotify and /proc");
#else
    const TopeDeMemoria tope(256);
    QImage foto(64, 64, QImage::Format_RGB32);
    foto.fill(Qt::red);
    QVERIFY(foto.save(m_dir->filePath("secreta.png")));
    std::unique_ptr<VigiaDeAperturas> vigiaArchivo;
    std::unique_ptr<VigiaDeFifo> vigiaFifo;
    if (recurso == u"file") {
        vigiaArchivo = std::make_unique<VigiaDeAperturas>(m_dir->filePath("secreta.png"));
        QVERIFY(vigiaArchivo->valido());
    } else if (recurso == u"fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath("fifo")).constData(), 0600) == 0);
        vigiaFifo = std::make_unique<VigiaDeFifo>(m_dir->filePath("fifo"));
    }

    // The data's own type first, as the program that copied it offers it.
    auto *mime = new QMimeData;
    if (formato == u"image/png")
        mime->setImageData(foto);
    else if (formato == u"text/uri-list")
        mime->setUrls({ QUrl(datos) });
    else if (!datos.isEmpty())
        mime->setData(formato, datos.toUtf8());
    if (!textoPlano.isEmpty())
        mime->setText(textoPlano);
    QGuiApplication::clipboard()->setMimeData(mime);

    ChatWindow chat(&yo, &ana);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    auto *campo = texto(chat, "txtMensaje");
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
    chat.grab();
    QCOMPARE(campo->toPlainText(), pegado);
    for (QTextBlock bloque = campo->document()->begin(); bloque.isValid(); bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isImageFormat());
    }
    if (!pegado.isEmpty()) {
        clic(chat, "btnEnviar");
        QCOMPARE(textosDe(leerConversacion(leerArchivo(chat.archivo()))), QStringList { pegado });
    }
    if (vigiaArchivo)
        QCOMPARE(vigiaArchivo->aperturas(), 0);
    if (vigiaFifo)
        QVERIFY(!vigiaFifo->leida());
    QGuiApplication::clipboard()->clear();
    chat.close();
#endif
}

// A profile file saved with CR-only line ends or as UTF-16 loads as its UTF-8 form does:
// the same names, photos and matches; one that still gives no row says so.
void TestEntradasHostiles::archivoDePerfilesGuardadoComo_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<bool>("avisaSinColumnas");

    const QString perfiles = QString::fromLatin1(cabeceraPerfiles)
        + QStringLiteral("\r\n"
                         "Yo,Inf,22,0,x,:/imagenes/usuario1.jpg\r\n"
                         "José Núñez,Medicina,21,1,\"Cine;Yoga\","
                         ":/imagenes/usuario2.jpg\r\n");
    const QString cortas = QStringLiteral("Nombre,Carrera\r\nYo,Inf\r\nJosé Núñez,Medicina\r\n");
    auto soloCr
        = [](QString texto) { return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\r")); };
    auto utf16 = [](const QString &texto, QStringConverter::Encoding orden) -> QByteArray {
        return QStringEncoder(orden, QStringConverter::Flag::WriteBom).encode(texto);
    };

    QTest::newRow("CR-only line ends") << soloCr(perfiles).toUtf8() << false;
    QTest::newRow("UTF-16 LE") << utf16(perfiles, QStringConverter::Utf16LE) << false;
    QTest::newRow("UTF-16 BE") << utf16(perfiles, QStringConverter::Utf16BE) << false;
    QTest::newRow("UTF-16 LE, CR-only line ends")
        << utf16(soloCr(perfiles), QStringConverter::Utf16LE) << false;
    QTest::newRow("CR-only line ends, no row with six columns") << soloCr(cortas).toUtf8() << true;
    QTest::newRow("UTF-16 BE, no row with six columns")
        << utf16(cortas, QStringConverter::Utf16BE) << true;
}

void TestEntradasHostiles::archivoDePerfilesGuardadoComo()
{
    QFETCH(QByteArray, contenido);
    QFETCH(bool, avisaSinColumnas);
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, contenido);

    RespondedorModales modales;
    CapturaLog log;
    MainWindow ventana(ruta);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    if (avisaSinColumnas) {
        QCOMPARE(modales.textos(), QStringList { "El archivo " + ruta + sinColumnas });
        QVERIFY(ventana.listaUsuarios().isEmpty());
        ventana.close();
        return;
    }

    QCOMPARE(nombresDe(ventana.listaUsuarios()), (QStringList { "Yo", "José Núñez" }));
    QCOMPARE(ventana.listaUsuarios().at(1).carrera(), QStringLiteral("Medicina"));
    QCOMPARE(ventana.listaUsuarios().at(1).textoIntereses(), QStringLiteral("Cine, Yoga"));
    QVERIFY(!ventana.listaUsuarios().at(0).foto().isNull());
    QVERIFY(!ventana.listaUsuarios().at(1).foto().isNull());
    QCOMPARE(mensajesDelPrograma(log), QStringList {});

    clic(ventana, "botonDislike");
    clic(ventana, "botonLike");
    QCOMPARE(modales.textos().value(0), QStringLiteral("¡Tienes un match con José Núñez!"));
    QCOMPARE(ventana.listaMatches().size(), 1);
    QCOMPARE(leerArchivo(ruta), contenido);
    ventana.close();
}

namespace {
// The own user and two students, Ana having liked the own user.
QList<Usuario> perfilesDeDecisiones()
{
    return { { "Yo Mismo", "Informática", 22, false, {}, nullptr },
        { "Ana Ruiz", "Medicina", 21, true, {}, nullptr },
        { "Eva Sol", "Derecho", 20, false, {}, nullptr } };
}
}

void TestEntradasHostiles::decisionesQueNoSonUnArchivo_data()
{
    QTest::addColumn<QString>("cual");
    QTest::addColumn<QString>("causa");
    QTest::addColumn<bool>("alEmpezar");
    for (const QString cual : { "decisiones.json", "decisiones.json.diario" }) {
        for (const bool alEmpezar : { true, false }) {
            const QString cuando = alEmpezar ? " at start" : " planted while running";
            QTest::addRow(
                "%s: link to a file of the user's%s", qPrintable(cual), qPrintable(cuando))
                << cual << "link" << alEmpezar;
            QTest::addRow("%s: dangling link into a folder of the user's%s", qPrintable(cual),
                qPrintable(cuando))
                << cual << "dangling" << alEmpezar;
            QTest::addRow("%s: FIFO%s", qPrintable(cual), qPrintable(cuando))
                << cual << "fifo" << alEmpezar;
        }
        QTest::addRow("%s: link to /dev/zero", qPrintable(cual)) << cual << "zero" << true;
        QTest::addRow("%s: device", qPrintable(cual)) << cual << "device" << true;
    }
}

// Nothing in the place of the decisions file or its journal is followed, read from or
// waited on: at start it is set aside and the run starts without decisions, keeping the
// new ones in files of its own; planted while running, the decision is not saved and says
// why. The file a link points to never changes, a dangling link's target is never made.
void TestEntradasHostiles::decisionesQueNoSonUnArchivo()
{
#ifndef Q_OS_UNIX
    QSKIP("links, FIFOs and device files are Unix ones");
#else
    QFETCH(QString, cual);
    QFETCH(QString, causa);
    QFETCH(bool, alEmpezar);
    QTemporaryDir casa;
    QVERIFY(casa.isValid());
    const QString ruta = casa.filePath("datos/decisiones.json");
    const QString enSuLugar = casa.filePath("datos/" + cual);
    QVERIFY(QDir().mkpath(casa.filePath("datos")));
    const QByteArray bashrc = "export PATH\n";
    escribirArchivo(casa.filePath(".bashrc"), bashrc);
    QVERIFY(QDir(casa.path()).mkdir("autostart"));
    const QString autostart = casa.filePath("autostart/kerimba.desktop");
    auto plantar = [&] {
        QFile::remove(enSuLugar);
        return plantarEnSuLugar(enSuLugar, causa, casa.filePath(".bashrc"), autostart);
    };
    SesionDeMatches sesion;
    QSignalSpy fallos(&sesion, &SesionDeMatches::guardadoFallido);
    if (alEmpezar) {
        if (!plantar())
            QSKIP("only root makes device files");
        const SesionDeMatches::Restauracion restauracion
            = sesion.empezar(perfilesDeDecisiones(), ruta);
        QVERIFY(restauracion.ilegible);
        QVERIFY2(!restauracion.apartadoComo.isEmpty(), qPrintable(restauracion.causaApartado));
        QVERIFY(!QFileInfo::exists(enSuLugar) && !QFileInfo(enSuLugar).isSymLink());
        sesion.siguiente();
        QCOMPARE(sesion.like(), 1); // a match with Ana, kept in files of its own
        QVERIFY(fallos.isEmpty());
        QCOMPARE(leerArchivoDecisiones(ruta).usuarios->size(), 1);
    } else {
        sesion.empezar(perfilesDeDecisiones(), ruta);
        sesion.siguiente();
        sesion.like();
        sesion.siguiente();
        QVERIFY(compactarDecisiones(ruta));
        QVERIFY(plantar());
        sesion.like(); // Eva
        if (cual == u"decisiones.json.diario") {
            QCOMPARE(fallos.size(), 1);
            QCOMPARE(fallos.first().at(1).toString(),
                causa == u"fifo" ? Causa::noEsArchivo() : Causa::enlace());
        }
        QString porQue;
        if (cual == u"decisiones.json")
            QVERIFY(!compactarDecisiones(ruta, &porQue));
        QVERIFY(QFileInfo(enSuLugar).isSymLink() || causa == u"fifo");
    }
    QCOMPARE(leerArchivo(casa.filePath(".bashrc")), bashrc);
    QVERIFY(!QFileInfo::exists(autostart));
#endif
}

void TestEntradasHostiles::decisionesEnDiscoLleno_data()
{
    QTest::addColumn<bool>("entero");
    QTest::newRow("a decision appended to the journal") << false;
    QTest::newRow("the whole file written again") << true;
}

// A disk that fills up while the decisions are written: the write says so, the files are
// byte for byte as they were, and the decision is saved with the next write that fits.
void TestEntradasHostiles::decisionesEnDiscoLleno()
{
    QFETCH(bool, entero);
    QTemporaryDir casa;
    const QString ruta = casa.filePath("datos/decisiones.json");
    const QString diario = rutaDiarioDecisiones(ruta);
    QList<PerfilNombrado> likes;
    for (int i = 0; i < 200; ++i)
        likes << PerfilNombrado { QStringLiteral("Alguien %1").arg(i), 1 };
    QVERIFY(escribirArchivoDecisiones(ruta, { DecisionesDeUsuario { "Yo Mismo", likes, {} } }));
    SesionDeMatches sesion;
    QSignalSpy fallos(&sesion, &SesionDeMatches::guardadoFallido);
    sesion.empezar(perfilesDeDecisiones(), ruta);
    sesion.siguiente();
    sesion.siguiente();
    const QByteArray archivoAntes = leerArchivo(ruta);
    const QByteArray diarioAntes = leerArchivo(diario);
    QString causa;
    {
        // Below the whole file's size, above the journal's with one more line.
        const LimiteDeTamano limite(entero ? archivoAntes.size() / 2 : diarioAntes.size() + 8);
        if (!limite.isValid())
            QSKIP("no file size limit on this system");
        if (entero) {
            QVERIFY(!compactarDecisiones(ruta, &causa));
        } else {
            sesion.like();
            QCOMPARE(fallos.size(), 1);
            causa = fallos.first().at(1).toString();
        }
    }
    QCOMPARE(causa, Causa::discoLleno());
    QCOMPARE(leerArchivo(ruta), archivoAntes);
    QCOMPARE(leerArchivo(diario), diarioAntes);
    QCOMPARE(QDir(casa.filePath("datos")).entryList(QDir::Files).size(), 2); // no leftovers
    sesion.dislike(); // Eva's like withdrawn, saved with it
    QCOMPARE(leerArchivoDecisiones(ruta).usuarios->first().likes, likes);
}

// A new data folder and new files are the user's alone; a folder already there keeps its
// permissions.
void TestEntradasHostiles::decisionesPrivadas()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix permissions");
#else
    QTemporaryDir casa;
    const QString ruta = casa.filePath("nueva/decisiones.json");
    QVERIFY(
        escribirArchivoDecisiones(ruta, { DecisionesDeUsuario { "Yo", { { "Ana", 1 } }, {} } }));
    QVERIFY(anotarDecisiones(
        ruta, lineaDiario({ "Yo", CambioDeDecisiones::Tipo::Like, { "Eva", 1 } })));
    const auto privados = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Owner, group and others; the "user" flags say what this process may do.
    const int sinUsuario = 0x7077;
    QCOMPARE(QFileInfo(casa.filePath("nueva")).permissions() & sinUsuario,
        privados | QFileDevice::ExeOwner);
    QCOMPARE(QFileInfo(ruta).permissions() & sinUsuario, privados);
    QCOMPARE(QFileInfo(rutaDiarioDecisiones(ruta)).permissions() & sinUsuario, privados);

    const QString otra = casa.filePath("abierta/decisiones.json");
    QVERIFY(QDir().mkpath(casa.filePath("abierta")));
    const auto abierta = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(casa.filePath("abierta"), abierta));
    QVERIFY(escribirArchivoDecisiones(otra, {}));
    QCOMPARE(QFileInfo(casa.filePath("abierta")).permissions() & sinUsuario, abierta);
#endif
}

QTEST_MAIN(TestEntradasHostiles)
#include "tst_entradashostiles.moc"
