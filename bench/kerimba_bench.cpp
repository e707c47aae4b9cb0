// SPDX-License-Identifier: GPL-3.0-or-later
// Kerimba's start-up, card and chat figures, our way beside the naive way, in one run.
// Makes its own data in a temporary folder; every figure is the median of a few runs, each
// in a child process of its own, so that its peak memory is its own.

#include "almacenfotos.h"
#include "archivochat.h"
#include "archivocompartido.h"
#include "archivodecisiones.h"
#include "chatwindow.h"
#include "conversacion.h"
#include "datosdeprueba.h"
#include "decodificacion.h"
#include "escritorio.h"
#include "fotos.h"
#include "idioma.h"
#include "jpeg.h"
#include "mainwindow.h"
#include "paginasconversacion.h"
#include "perfilcsv.h"
#include "seguidordearchivo.h"
#include "sesion.h"
#ifdef KERIMBA_CON_SYNCTHING
#include "syncthing.h"
#endif
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h needs the types windows.h declares.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr int mensajesDeChatLargo = 1000000;
// The letters of the one message of a chat of short bold stretches.
constexpr int letrasEntreEtiquetas = 250000;
constexpr int mensajesMostradosAntes = 100000;

// A clock that every process on the machine reads alike, so that a child's first paint can
// be set against the moment its parent started it.
double ahoraMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The peak resident memory of this process since its exec: VmHWM, which, unlike the
// rusage figure, does not carry the parent's peak over the exec. On Windows, the peak
// working set.
long memoriaPicoKib()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS contadores {};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &contadores, sizeof contadores))
        return 0;
    return long(contadores.PeakWorkingSetSize / 1024);
#else
    QFile estado(QStringLiteral("/proc/self/status"));
    if (estado.open(QIODevice::ReadOnly)) {
        for (const QByteArray &linea : estado.readAll().split('\n')) {
            if (linea.startsWith("VmHWM:"))
                return linea.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
#endif
}

// What a child reports: the moment of its first paint, a time it measured itself, and its
// peak memory.
void informar(double momento, double ms)
{
    std::printf("momento=%.3f ms=%.4f kib=%ld\n", momento, ms, memoriaPicoKib());
    std::fflush(stdout);
}

// Runs `alPintar` once `ventana` has been painted for the first time, after that paint.
void alPrimerPintado(QWidget *ventana, std::function<void()> alPintar)
{
    struct Filtro : QObject
    {
        std::function<void()> accion;
        bool eventFilter(QObject *objeto, QEvent *evento) override
        {
            if (evento->type() == QEvent::Paint && accion) {
                QTimer::singleShot(0, objeto, std::exchange(accion, nullptr));
            }
            return false;
        }
    };
    auto *filtro = new Filtro;
    filtro->setParent(ventana);
    filtro->accion = std::move(alPintar);
    ventana->installEventFilter(filtro);
}

// Shows the window and reports the time of its first paint: a start-up figure.
int hastaElPrimerPintado(QApplication &app, QWidget &ventana)
{
    alPrimerPintado(&ventana, [&] {
        informar(ahoraMs(), 0);
        app.quit();
    });
    ventana.show();
    return app.exec();
}

// A camera photo: 4000 × 3000 with smooth shading and fine detail, so the JPEG is of a
// photo's size, not of a flat colour's.
QImage fotoDeCamara(int variante)
{
    QImage imagen(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < imagen.height(); ++y) {
        auto *linea = reinterpret_cast<QRgb *>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) {
            const int ruido = ((x * 7919 + y * 104729 + variante * 31) >> 3) & 31;
            linea[x] = qRgb((x / 16 + ruido + variante * 40) & 255, (y / 12 + ruido) & 255,
                ((x + y) / 28 + ruido) & 255);
        }
    }
    return imagen;
}

void escribir(const QString &ruta, const QByteArray &datos)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size())
        qFatal("cannot write %s", qPrintable(ruta));
}

// The same rows with an empty Imagen column: the naive start-up decodes the photos itself
// and then builds the window on these.
QByteArray sinFotos(const QByteArray &perfiles)
{
    static const QRegularExpression ultimoCampo(QStringLiteral(",[^,\r\n]*(\r?\n|$)"));
    return QString::fromUtf8(perfiles).replace(ultimoCampo, QStringLiteral(",\\1")).toUtf8();
}

// The data: the sample profile file and conversations of each length.
void prepararDatos(const QDir &dir)
{
    QFile muestra(QStringLiteral(":/datos/usuarios.csv"));
    muestra.open(QIODevice::ReadOnly);
    const QByteArray filasMuestra = muestra.readAll();
    escribir(dir.filePath("muestra.csv"), filasMuestra);
    escribir(dir.filePath("muestra_sin_fotos.csv"), sinFotos(filasMuestra));
}

// A conversation of a million messages, and an empty one: the floor of opening a chat.
void prepararChats(const QDir &dir)
{
    QByteArray conversacion;
    for (int i = 0; i < mensajesDeChatLargo; ++i) {
        conversacion += (i % 3 ? "YO" : "OTRO") + QByteArray("|2024-03-05T09:07:41|")
            + "Mensaje número " + QByteArray::number(i) + ", que dice algo corriente\n";
    }
    escribir(dir.filePath(QStringLiteral("chat_largo.txt")), conversacion);
    escribir(dir.filePath(QStringLiteral("chat_vacio.txt")), QByteArray());
    // One message of many short bold stretches, and the same letters without tags: its floor.
    const QByteArray linea("OTRO|2024-03-05T09:07:41|");
    escribir(dir.filePath(QStringLiteral("chat_etiquetas.txt")),
        linea + QByteArray("<b>a</b>").repeated(letrasEntreEtiquetas) + '\n');
    escribir(dir.filePath(QStringLiteral("chat_letras.txt")),
        linea + QByteArray(letrasEntreEtiquetas, 'a') + '\n');
    // One message of 100 MB, as a paste gone wrong or a hostile file leaves it.
    escribir(dir.filePath(QStringLiteral("chat_linea_larga.txt")),
        "OTRO|2024-03-05T09:07:41|" + QByteArray("añ").repeated(100 * 1000 * 1000 / 3) + '\n');
}

// Every photo path of a profile file, in row order.
QStringList rutasDeFotos(const QString &perfiles)
{
    QFile archivo(perfiles);
    archivo.open(QIODevice::ReadOnly);
    QStringList rutas;
    for (const FilaPerfil &fila : leerPerfiles(archivo.readAll()))
        rutas << fila.imagen;
    return rutas;
}

// The child processes. Each ends the event loop once its figure is taken.

// A bare window: the floor of any Qt program's start-up here.
int ventanaVacia(QApplication &app)
{
    QMainWindow ventana;
    ventana.resize(400, 560);
    return hastaElPrimerPintado(app, ventana);
}

// The program's start-up: what main does, the window's icon and Qt's translation, then the
// main window on a profile file, to its first painted card.
int arranque(QApplication &app, const QString &perfiles)
{
    presentarseAlEscritorio();
    instalarTraduccionDeQt(app);
    MainWindow ventana(perfiles);
    return hastaElPrimerPintado(app, ventana);
}

// Reading a profile file's rows alone, from its bytes in memory.
int lecturaDePerfiles(const QString &perfiles)
{
    QFile archivo(perfiles);
    if (!archivo.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(perfiles));
    const QByteArray bytes = archivo.readAll();
    const double inicio = ahoraMs();
    const LecturaPerfiles lectura = leerPerfilesConRecuento(bytes);
    const double ms = ahoraMs() - inicio;
    if (lectura.filas.isEmpty())
        qFatal("no rows in %s", qPrintable(perfiles));
    informar(0, ms);
    return 0;
}

// The window of the naive start-ups, after what main does: the rows without photos, the first
// photo, decoded beforehand, scaled onto its card.
int ventanaConFotosYa(QApplication &app, const QString &sinFotos, const QList<QPixmap> &fotos)
{
    presentarseAlEscritorio();
    instalarTraduccionDeQt(app);
    MainWindow ventana(sinFotos);
    auto *imagen = ventana.findChild<QLabel *>(QStringLiteral("labelImagen"));
    if (!fotos.isEmpty() && !fotos.first().isNull())
        imagen->setPixmap(
            fotos.first().scaled(imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return hastaElPrimerPintado(app, ventana);
}

// The naive start-up: every photo decoded at full size, one after another, with
// QPixmap::load, and kept; the first card shows the first photo scaled from full size.
int arranqueIngenuo(QApplication &app, const QString &perfiles, const QString &sinFotos)
{
    QList<QPixmap> fotos;
    for (const QString &ruta : rutasDeFotos(perfiles)) {
        QPixmap foto;
        foto.load(ruta);
        fotos << foto;
    }
    return ventanaConFotosYa(app, sinFotos, fotos);
}

// The two students of the chat scenarios, and a working folder holding their conversation
// file with the given file's bytes, or none.
struct ParDeChat
{
    Usuario yo = usuarioPropioDePrueba();
    Usuario ana = usuarioMatchDePrueba();
    QTemporaryDir trabajo;

    explicit ParDeChat(const QString &conversacion)
    {
        QDir::setCurrent(trabajo.path());
        if (!conversacion.isEmpty())
            QFile::copy(conversacion, nombreArchivoPorNombres(yo.nombre(), ana.nombre()));
    }
};

// The naive way to open a chat: the whole file read and split into its messages, the last
// page shown.
void mostrarUltimaPaginaIngenua(ChatWindow &chat, const QString &conversacion)
{
    QFile archivo(conversacion);
    archivo.open(QIODevice::ReadOnly);
    const QList<MensajeGuardado> mensajes = leerConversacion(archivo.readAll());
    for (qsizetype i = qMax(qsizetype(0), mensajes.size() - ChatWindow::mensajesPorPagina);
         i < mensajes.size(); ++i)
        chat.agregarMensaje(mensajes.at(i).texto, mensajes.at(i).esPropio, mensajes.at(i).hora);
}

// Opening a chat on a conversation file, from making the window to its first paint: ours,
// or the naive way.
int abrirChat(QApplication &app, const QString &conversacion, bool ingenuo)
{
    ParDeChat par(ingenuo ? QString() : conversacion);
    const double inicio = ahoraMs();
    ChatWindow chat(&par.yo, &par.ana);
    if (ingenuo)
        mostrarUltimaPaginaIngenua(chat, conversacion);
    alPrimerPintado(&chat, [&] {
        informar(0, ahoraMs() - inicio);
        app.quit();
    });
    chat.show();
    return app.exec();
}

// One older page with `mostrados` messages already shown (scrolled up through), from the
// scroll to the top to the repainted view, the median of a few pages: ours, or the naive
// way (the whole file split at opening, all of them in the transcript, and the whole
// document measured to keep the view in place). With `siguiente`, ours only, a page that
// left the transcript's end coming back as the user scrolls down again.
int paginaAnterior(QApplication &app, const QString &conversacion, int mostrados, bool ingenuo,
    bool siguiente = false)
{
    ParDeChat par(ingenuo ? QString() : conversacion);
    ChatWindow chat(&par.yo, &par.ana);
    auto *transcripcion = chat.findChild<QTextEdit *>(QStringLiteral("txtChat"));
    QScrollBar *barra = transcripcion->verticalScrollBar();
    chat.show();
    QList<MensajeGuardado> mensajes;
    qsizetype primeroMostrado = 0;
    std::function<void()> paginaIngenua;
    if (ingenuo) {
        QFile archivo(conversacion);
        archivo.open(QIODevice::ReadOnly);
        mensajes = leerConversacion(archivo.readAll());
        primeroMostrado = mensajes.size() - mostrados;
        for (qsizetype i = primeroMostrado; i < mensajes.size(); ++i)
            chat.agregarMensaje(mensajes.at(i).texto, mensajes.at(i).esPropio, mensajes.at(i).hora);
        paginaIngenua = [&] {
            QTextDocument *documento = transcripcion->document();
            const int valor = barra->value();
            const qreal altoAntes = documento->documentLayout()->documentSize().height();
            QTextCursor cursor(documento);
            cursor.beginEditBlock();
            const qsizetype desde = primeroMostrado - ChatWindow::mensajesPorPagina;
            for (qsizetype i = desde; i < primeroMostrado; ++i) {
                cursor.insertText(
                    QStringLiteral("[09:07] %1: %2")
                        .arg(mensajes.at(i).esPropio ? "Tú" : "Aa Dd", mensajes.at(i).texto));
                cursor.insertBlock();
            }
            cursor.endEditBlock();
            primeroMostrado = desde;
            const qreal altoDespues = documento->documentLayout()->documentSize().height();
            barra->setValue(valor + qRound(altoDespues - altoAntes));
        };
    } else {
        while (chat.mensajesLeidos() < mostrados && chat.quedanMensajesAnteriores()) {
            barra->setValue(barra->minimum());
            QCoreApplication::processEvents();
        }
    }
    QTimer::singleShot(0, &chat, [&] {
        QList<double> paginas;
        QElapsedTimer reloj;
        for (int i = 0; i < 7; ++i) {
            barra->setValue(barra->maximum() / 2);
            QCoreApplication::processEvents();
            reloj.start();
            if (ingenuo)
                paginaIngenua();
            else
                barra->setValue(siguiente ? barra->maximum() : barra->minimum());
            transcripcion->viewport()->repaint();
            paginas << reloj.nsecsElapsed() / 1e6;
        }
        std::sort(paginas.begin(), paginas.end());
        informar(0, paginas.at(paginas.size() / 2));
        app.quit();
    });
    return app.exec();
}

// The whole conversation scrolled through, from its end to the top and back to the end, a
// page at a time: the median and the slowest page, from the scroll to the repainted view,
// and the peak memory beyond the open chat's. The naive way is the chat as it was: every
// message read kept in a list beside the transcript, none read again.
int recorrido(QApplication &app, const QString &conversacion, bool ingenuo)
{
    ParDeChat par(conversacion);
    ChatWindow chat(&par.yo, &par.ana);
    auto *transcripcion = chat.findChild<QTextEdit *>(QStringLiteral("txtChat"));
    QScrollBar *barra = transcripcion->verticalScrollBar();
    chat.show();
    QTimer::singleShot(0, &chat, [&] {
        QCoreApplication::processEvents();
        const long abierto = memoriaPicoKib();
        QFile archivo(conversacion);
        archivo.open(QIODevice::ReadOnly);
        LectorDesdeElFinal lector(&archivo);
        std::deque<PaginasDeConversacion::Mensaje> todos;
        QList<double> paginas;
        QElapsedTimer reloj;
        auto pagina = [&](bool arriba) {
            reloj.start();
            barra->setValue(arriba ? barra->minimum() : barra->maximum());
            transcripcion->viewport()->repaint();
            paginas << reloj.nsecsElapsed() / 1e6;
        };
        while (chat.quedanMensajesAnteriores()) {
            pagina(true);
            if (!ingenuo)
                continue;
            const QList<MensajeGuardado> leidos = lector.anteriores(ChatWindow::mensajesPorPagina);
            for (auto it = leidos.crbegin(); it != leidos.crend(); ++it)
                todos.push_front({ it->esPropio, it->hora.date(), it->hora, it->texto });
        }
        while (chat.quedanMensajesSiguientes())
            pagina(false);
        std::sort(paginas.begin(), paginas.end());
        std::printf("abierto=%ld paginas=%lld maximo=%.4f guardados=%zu\n", abierto,
            qlonglong(paginas.size()), paginas.isEmpty() ? 0.0 : paginas.last(), todos.size());
        informar(0, paginas.isEmpty() ? 0.0 : paginas.at(paginas.size() / 2));
        app.quit();
    });
    return app.exec();
}

// The same window with one label and one button with an emoji: the floor of a window
// that draws text, which pays for loading the fonts.
int ventanaConTexto(QApplication &app)
{
    QMainWindow ventana;
    ventana.resize(400, 560);
    auto *central = new QWidget(&ventana);
    auto *disposicion = new QVBoxLayout(central);
    disposicion->addWidget(new QLabel(QStringLiteral("Kerimba"), central));
    disposicion->addWidget(new QPushButton(QStringLiteral("👍 Like"), central));
    ventana.setCentralWidget(central);
    return hastaElPrimerPintado(app, ventana);
}

// Today's start-up before photos on demand: every photo decoded within the card's bound on
// the global thread pool, all kept as pixmaps (rows naming one path share it), then the
// window on the same rows without photos and the first photo on its card.
int arranqueDeHoy(QApplication &app, const QString &perfiles, const QString &sinFotos)
{
    const QList<QImage> imagenes = decodificarFotos(rutasDeFotos(perfiles), limiteFotoPantalla());
    QHash<qint64, QPixmap> compartidas;
    QList<QPixmap> fotos;
    for (const QImage &imagen : imagenes) {
        auto it = compartidas.find(imagen.cacheKey());
        if (it == compartidas.end())
            it = compartidas.insert(imagen.cacheKey(), QPixmap::fromImage(imagen));
        fotos << it.value();
    }
    return ventanaConFotosYa(app, sinFotos, fotos);
}

// The CPU time this thread has used, in milliseconds.
double tiempoDeHiloMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

constexpr int pasosMedidos = 12;
constexpr int msPorPaso = 250;

// Card steps at a brisk user's pace, one Dislike every 250 ms, through camera photos while
// the look-ahead decodes the next ones: the GUI thread's own CPU time over each step (the
// step, the photos handed over, the paints) and whether each card had its photo before the
// next step. With `decodificadas` every photo is decoded before the first step, as when
// all of them were in memory: the floor.
int pasosConAnticipo(QApplication &app, const QString &perfiles, bool decodificadas)
{
    MainWindow ventana(perfiles);
    if (decodificadas) {
        for (int i = 0; i <= pasosMedidos + 1 && i < ventana.listaUsuarios().size(); ++i)
            ventana.listaUsuarios().at(i).foto();
    }
    auto *imagen = ventana.findChild<QLabel *>(QStringLiteral("labelImagen"));
    QList<double> tiempos;
    int vistas = 0;
    double antes = 0;
    QTimer reloj;
    reloj.setInterval(msPorPaso);
    QObject::connect(&reloj, &QTimer::timeout, &ventana, [&] {
        if (!tiempos.isEmpty() || antes > 0) {
            tiempos << tiempoDeHiloMs() - antes;
            if (!imagen->pixmap().isNull())
                ++vistas;
        }
        if (tiempos.size() == pasosMedidos) {
            QList<double> ordenados = tiempos;
            std::sort(ordenados.begin(), ordenados.end());
            std::printf("maximo=%.4f vistas=%d de=%d\n", ordenados.last(), vistas, pasosMedidos);
            informar(0, ordenados.at(ordenados.size() / 2));
            app.quit();
            return;
        }
        antes = tiempoDeHiloMs();
        // A step that never happened would measure nothing.
        if (!QMetaObject::invokeMethod(&ventana, "manejarDislike"))
            qFatal("MainWindow has no slot manejarDislike");
    });
    alPrimerPintado(&ventana, [&] { reloj.start(); });
    ventana.show();
    return app.exec();
}

// The key held over camera photos with an empty thumbnail cache: a card every 30 ms for 1
// to 3 s, then a pause of a second, for 300 cards. Counts the stops whose card showed its
// photo within 100 ms and the cards that showed theirs while shown (before the next step).
// With `antes`, the way before: x-large thumbnails, the photo decoded for 512 px.
constexpr int cartasConTecla = 300;
constexpr int msPorTecla = 30;

int teclaMantenida(QApplication &app, const QString &perfiles, quint32 semilla, bool antes)
{
    if (antes) {
        AlmacenFotos::fijarDecodificador(
            [](const QString &ruta, const QSize &limite) { return cargarFoto(ruta, limite * 2); });
    }
    MainWindow ventana(perfiles);
    auto *imagen = ventana.findChild<QLabel *>(QStringLiteral("labelImagen"));
    QRandomGenerator azar(semilla);
    int pasos = 0, vistas = 0, paradas = 0, aTiempo = 0;
    int restantesDeRafaga = 0;
    // Cards stepped onto and off within one burst: those shown while the key is held.
    int pasosDeRafaga = 0, dejadas = 0;
    QList<double> esperas;
    QElapsedTimer desdeLaParada;
    QTimer tecla, vigia;
    tecla.setInterval(msPorTecla);
    vigia.setInterval(1);
    auto terminar = [&] {
        std::printf(
            "paradas=%d atiempo=%d pasos=%d vistas=%d\n", paradas, aTiempo, dejadas, vistas);
        std::sort(esperas.begin(), esperas.end());
        informar(0, esperas.isEmpty() ? 0 : esperas.at(esperas.size() / 2));
        app.quit();
    };
    auto rafaga = [&] {
        restantesDeRafaga = (1000 + int(azar.bounded(2001))) / msPorTecla;
        pasosDeRafaga = 0;
        tecla.start();
    };
    QObject::connect(&tecla, &QTimer::timeout, &ventana, [&] {
        if (pasos == cartasConTecla - 1 || restantesDeRafaga == 0) {
            tecla.stop();
            ++paradas;
            desdeLaParada.start();
            vigia.start();
            return;
        }
        if (pasosDeRafaga > 0) {
            ++dejadas;
            if (!imagen->pixmap().isNull())
                ++vistas;
        }
        ++pasos;
        ++pasosDeRafaga;
        --restantesDeRafaga;
        if (!QMetaObject::invokeMethod(&ventana, "manejarDislike"))
            qFatal("MainWindow has no slot manejarDislike");
    });
    QObject::connect(&vigia, &QTimer::timeout, &ventana, [&] {
        const qint64 ms = desdeLaParada.elapsed();
        const bool vista = !imagen->pixmap().isNull();
        if (vista && esperas.size() < paradas) {
            esperas << double(ms);
            if (ms <= 100)
                ++aTiempo;
        }
        if (ms < 1000)
            return;
        vigia.stop();
        if (esperas.size() < paradas)
            esperas << double(ms);
        if (pasos == cartasConTecla - 1)
            terminar();
        else
            rafaga();
    });
    alPrimerPintado(&ventana, rafaga);
    ventana.show();
    return app.exec();
}

// Decisions with `guardadas` kept: the median GUI-thread time of a Like, a Dislike or an
// undo, and the bytes each writes. Ours appends to the journal; the way before (`ingenua`)
// wrote the whole file after each one.
int decisiones(int guardadas, bool ingenua)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("datos/decisiones.json"));
    constexpr int pasos = 60;
    QList<Usuario> usuarios { { QStringLiteral("Yo"), QString(), 20, false, {}, nullptr } };
    QStringList nombres { QStringLiteral("Yo") };
    for (int i = 1; i <= guardadas + pasos; ++i) {
        nombres << QStringLiteral("Estudiante %1").arg(i);
        usuarios.append({ nombres.last(), QString(), 20, false, {}, nullptr });
    }
    const QList<PerfilNombrado> perfiles = nombrarPerfiles(nombres);
    DecisionesDeUsuario propias { QStringLiteral("Yo"), perfiles.mid(1, guardadas), {} };
    escribirArchivoDecisiones(ruta, { propias });
    auto tamano
        = [&ruta] { return QFileInfo(ruta).size() + QFileInfo(rutaDiarioDecisiones(ruta)).size(); };
    QList<double> tiempos;
    qint64 escritos = 0;
    QElapsedTimer reloj;
    if (ingenua) {
        QList<int> likes;
        for (int i = 1; i <= guardadas; ++i)
            likes << i;
        for (int paso = 0; paso < pasos; ++paso) {
            reloj.start();
            if (paso % 2 == 0)
                likes << guardadas + 1 + paso;
            else
                likes.removeLast();
            const DecisionesDeUsuario aGuardar = decisionesParaGuardar(perfiles, likes, {}, {}, {});
            escribirArchivoDecisiones(ruta, conDecisiones({}, aGuardar));
            tiempos << reloj.nsecsElapsed() / 1e6;
            escritos += tamano();
        }
    } else {
        SesionDeMatches sesion;
        sesion.empezar(usuarios, ruta);
        for (int i = 0; i <= guardadas; ++i)
            sesion.siguiente();
        for (int paso = 0; paso < pasos; ++paso) {
            const qint64 antes = QFileInfo(rutaDiarioDecisiones(ruta)).size();
            reloj.start();
            switch (paso % 3) {
            case 0:
                sesion.like();
                break;
            case 1:
                sesion.deshacer();
                break;
            default:
                sesion.like();
                sesion.dislike();
                break;
            }
            tiempos << reloj.nsecsElapsed() / 1e6 / (paso % 3 == 2 ? 2 : 1);
            escritos += QFileInfo(rutaDiarioDecisiones(ruta)).size() - antes;
            if (paso % 3 == 2)
                sesion.siguiente();
        }
        sesion.esperarCompactado();
    }
    std::sort(tiempos.begin(), tiempos.end());
    std::printf("bytes=%.0f\n", double(escritos) / pasos);
    informar(0, tiempos.at(tiempos.size() / 2));
    return 0;
}

int hijo(QApplication &app, const QStringList &argumentos)
{
    const QString escenario = argumentos.value(0);
    if (escenario == u"vacia")
        return ventanaVacia(app);
    if (escenario == u"vacia-texto")
        return ventanaConTexto(app);
    if (escenario == u"arranque")
        return arranque(app, argumentos.value(1));
    if (escenario == u"lectura")
        return lecturaDePerfiles(argumentos.value(1));
    if (escenario == u"arranque-ingenuo")
        return arranqueIngenuo(app, argumentos.value(1), argumentos.value(2));
    if (escenario == u"arranque-hoy")
        return arranqueDeHoy(app, argumentos.value(1), argumentos.value(2));
    if (escenario == u"pasos" || escenario == u"pasos-decodificadas")
        return pasosConAnticipo(app, argumentos.value(1), escenario == u"pasos-decodificadas");
    if (escenario == u"tecla" || escenario == u"tecla-antes")
        return teclaMantenida(
            app, argumentos.value(1), argumentos.value(2).toUInt(), escenario == u"tecla-antes");
    if (escenario == u"chat" || escenario == u"chat-ingenuo")
        return abrirChat(app, argumentos.value(1), escenario == u"chat-ingenuo");
    if (escenario == u"pagina" || escenario == u"pagina-ingenua")
        return paginaAnterior(
            app, argumentos.value(1), argumentos.value(2).toInt(), escenario == u"pagina-ingenua");
    if (escenario == u"decisiones" || escenario == u"decisiones-ingenuas")
        return decisiones(argumentos.value(1).toInt(), escenario == u"decisiones-ingenuas");
    if (escenario == u"recorrido" || escenario == u"recorrido-ingenuo")
        return recorrido(app, argumentos.value(1), escenario == u"recorrido-ingenuo");
    if (escenario == u"pagina-siguiente")
        return paginaAnterior(app, argumentos.value(1), argumentos.value(2).toInt(), false, true);
    qFatal("unknown scenario %s", qPrintable(escenario));
}

// The parent: runs the scenarios and prints the table.

struct Medida
{
    double ms = 0;
    double mib = 0;
};

// Where and how a scenario's child runs.
struct Entorno
{
    QStringList variables; // NAME=value, over the system's environment
    bool dosNucleos = false; // pinned to cores 0 and 1 with taskset
    std::function<QStringList()> variablesDeCadaVez; // e.g. an empty thumbnail cache each run
};

// The median of `veces` runs of a scenario. Start-up runs count from the moment the child
// is started to its first paint; the others take the time the child measured. `resto`
// gets the child's other output lines of the median run's kind (the last run's).
Medida medirEn(const QStringList &argumentos, int veces, bool desdeElInicio, const Entorno &como,
    QString *resto = nullptr)
{
    QList<double> tiempos, memorias;
    for (int vez = 0; vez < veces; ++vez) {
        QProcess proceso;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The windows read and write decisions: in a data folder of the bench's own.
        static const QTemporaryDir casa;
        entorno.insert(QStringLiteral("HOME"), casa.path());
        entorno.insert(QStringLiteral("XDG_DATA_HOME"), casa.filePath(QStringLiteral("datos")));
        // The sample's missing photos are told on the debug log; not here.
        entorno.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=false"));
        QStringList variables = como.variables;
        if (como.variablesDeCadaVez)
            variables += como.variablesDeCadaVez();
        for (const QString &variable : std::as_const(variables))
            entorno.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        proceso.setProcessEnvironment(entorno);
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        QStringList orden { QCoreApplication::applicationFilePath(),
            QStringLiteral("--escenario") };
        orden += argumentos;
        if (como.dosNucleos)
            orden = QStringList { QStringLiteral("-c"), QStringLiteral("0,1") } + orden;
        const QString programa = como.dosNucleos ? QStringLiteral("taskset") : orden.takeFirst();
        const double inicio = ahoraMs();
        proceso.start(programa, orden);
        if (!proceso.waitForFinished(600000) || proceso.exitCode() != 0)
            qFatal("scenario %s failed: %s", qPrintable(argumentos.join(u' ')),
                proceso.readAll().constData());
        const QString salida = QString::fromUtf8(proceso.readAllStandardOutput());
        const QString linea = salida.split(u'\n').filter(QStringLiteral("momento=")).value(0);
        double momento = 0, ms = 0;
        long kib = 0;
        if (std::sscanf(
                linea.toUtf8().constData(), "momento=%lf ms=%lf kib=%ld", &momento, &ms, &kib)
            != 3)
            qFatal("scenario %s said: %s", qPrintable(argumentos.join(u' ')), qPrintable(salida));
        tiempos << (desdeElInicio ? momento - inicio : ms);
        memorias << kib / 1024.0;
        if (resto)
            *resto = salida;
    }
    std::sort(tiempos.begin(), tiempos.end());
    std::sort(memorias.begin(), memorias.end());
    return { tiempos.at(tiempos.size() / 2), memorias.at(memorias.size() / 2) };
}

Medida medir(const QStringList &argumentos, int veces, bool desdeElInicio)
{
    return medirEn(argumentos, veces, desdeElInicio, Entorno());
}

QString cifra(double valor, const char *unidad)
{
    return QString::number(valor, 'f', valor < 10 ? 2 : 1) + QLatin1String(unidad);
}

// The camera photos: a few distinct 4000 × 3000 JPEGs (every fourth taken sideways), each
// hard-linked under many paths, so that every profile names a file of its own, as in a
// real university, while the disk holds only the few. One profile file per size, and the
// same rows without photos for today's way.
constexpr int fotosDistintas = 24;
const QList<int> perfilesDeCamara { 100, 1000, 10000, 40000 };

QString archivoCamara(const QDir &dir, int perfiles, bool conFotos = true)
{
    return dir.filePath(
        QStringLiteral("camara%1%2.csv").arg(perfiles).arg(conFotos ? "" : "_sin_fotos"));
}

// A hard link: one more name for the same file.
bool enlazar(const QString &origen, const QString &ruta)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(ruta).utf16()),
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(origen).utf16()), nullptr)
        != 0;
#else
    return ::link(QFile::encodeName(origen).constData(), QFile::encodeName(ruta).constData()) == 0;
#endif
}

void prepararFotosDeCamara(const QDir &dir)
{
    QList<int> variantes;
    for (int v = 0; v < fotosDistintas; ++v)
        variantes << v;
    const QList<QByteArray> distintas = QtConcurrent::blockingMapped(
        variantes, [](int v) { return jpeg(fotoDeCamara(v), v % 4 == 3 ? 6 : 0); });
    dir.mkpath(QStringLiteral("distintas"));
    dir.mkpath(QStringLiteral("fotos"));
    for (int v = 0; v < fotosDistintas; ++v)
        escribir(dir.filePath(QStringLiteral("distintas/%1.jpg").arg(v)), distintas.at(v));
    const int mayor = perfilesDeCamara.last();
    QByteArray perfiles = cabeceraPerfiles + "\n";
    for (int i = 0; i < mayor; ++i) {
        const QString ruta
            = dir.filePath(QStringLiteral("fotos/p%1.jpg").arg(i, 5, 10, QChar(u'0')));
        const QString origen
            = dir.filePath(QStringLiteral("distintas/%1.jpg").arg(i % fotosDistintas));
        if (!enlazar(origen, ruta))
            qFatal("cannot link %s", qPrintable(ruta));
        perfiles += QStringLiteral("Persona %1,Carrera,20,%2,\"Cine;Música\",%3\n")
                        .arg(i)
                        .arg(i % 2)
                        .arg(ruta)
                        .toUtf8();
        const int filas = i + 1;
        if (perfilesDeCamara.contains(filas)) {
            escribir(archivoCamara(dir, filas), perfiles);
            escribir(archivoCamara(dir, filas, false), sinFotos(perfiles));
        }
    }
}

// A virtual X server for the start-ups to the first painted frame, when there is one.
class ServidorX
{
public:
    ServidorX()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_proceso.start(xvfb,
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        if (!m_proceso.waitForStarted(5000))
            return;
        QByteArray numero;
        while (!numero.contains('\n') && m_proceso.waitForReadyRead(10000))
            numero += m_proceso.readAllStandardOutput();
        if (numero.trimmed().isEmpty())
            return;
        m_pantalla = QStringLiteral(":") + QString::fromLatin1(numero.trimmed());
    }
    ~ServidorX()
    {
        m_proceso.terminate();
        m_proceso.waitForFinished(5000);
    }
    // The environment of a child drawing on it; offscreen without a server.
    Entorno entorno() const
    {
        Entorno como;
        if (!m_pantalla.isEmpty())
            como.variables = QStringList { QStringLiteral("DISPLAY=") + m_pantalla,
                QStringLiteral("QT_QPA_PLATFORM=xcb") };
        return como;
    }
    QString nombre() const
    {
        return m_pantalla.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("Xvfb");
    }

private:
    QProcess m_proceso;
    QString m_pantalla;
};

// One line of the photo table: the figure, ours, the naive way's or the floor's, their
// ratio, and the goal with whether it is met.
struct TablaFotos
{
    QTextStream &salida;
    void fila(const QString &que, const QString &nuestra, const QString &otra, const QString &razon,
        const QString &meta)
    {
        salida << qSetFieldWidth(50) << Qt::left << que << qSetFieldWidth(12) << Qt::right
               << nuestra << otra << razon << qSetFieldWidth(0) << "   " << meta << '\n';
        salida.flush();
    }
};

QString razonDe(double otra, double nuestra)
{
    return nuestra > 0 ? QString::number(otra / nuestra, 'f', 1) + u'x' : QString();
}

QString meta(const QString &texto, bool cumplida)
{
    return texto + (cumplida ? QStringLiteral(": met") : QStringLiteral(": NOT met"));
}

// An empty thumbnail cache for each run (cold), or one that already holds the first cards'
// thumbnails (warm).
class CacheDeBanco
{
public:
    explicit CacheDeBanco(const QDir &dir)
        : m_raiz(dir.filePath(QStringLiteral("caches")))
    {
        QDir().mkpath(m_raiz);
    }
    QString nueva()
    {
        const QString ruta = m_raiz + QStringLiteral("/%1").arg(++m_cuantas);
        QDir().mkpath(ruta);
        return ruta;
    }

private:
    QString m_raiz;
    int m_cuantas = 0;
};

// A Like, Dislike or undo with 10 and with 40,000 decisions kept, beside the way before.
void filasDeDecisiones(int veces, QTextStream &salida)
{
    TablaFotos tabla { salida };
    tabla.fila(QStringLiteral("a decision (GUI thread, bytes written)"), QStringLiteral("ours"),
        QStringLiteral("before"), QStringLiteral("ratio"), QStringLiteral("goal"));
    const bool hayDosNucleos = QThread::idealThreadCount() >= 2
        && !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
    auto bytesDe = [](const QString &resto) {
        static const QRegularExpression forma(QStringLiteral("bytes=(\\d+)"));
        return forma.match(resto).captured(1).toDouble();
    };
    for (const bool dosNucleos : { false, true }) {
        if (dosNucleos && !hayDosNucleos)
            continue;
        Entorno como;
        como.dosNucleos = dosNucleos;
        const QString donde = dosNucleos
            ? QStringLiteral(", 2 cores")
            : QStringLiteral(", %1 cores").arg(QThread::idealThreadCount());
        QString resto;
        const double diez = medirEn(
            { QStringLiteral("decisiones"), QStringLiteral("10") }, veces, false, como, &resto)
                                .ms;
        const double bytesDiez = bytesDe(resto);
        const double muchas = medirEn(
            { QStringLiteral("decisiones"), QStringLiteral("40000") }, veces, false, como, &resto)
                                  .ms;
        const double bytesMuchas = bytesDe(resto);
        const double antesDiez
            = medirEn({ QStringLiteral("decisiones-ingenuas"), QStringLiteral("10") }, veces, false,
                como, &resto)
                  .ms;
        const double antes
            = medirEn({ QStringLiteral("decisiones-ingenuas"), QStringLiteral("40000") }, veces,
                false, como, &resto)
                  .ms;
        const double bytesAntes = bytesDe(resto);
        tabla.fila(QStringLiteral("  10 kept") + donde, cifra(diez, " ms"), cifra(antesDiez, " ms"),
            razonDe(antesDiez, diez), QString());
        tabla.fila(QStringLiteral("  40,000 kept") + donde, cifra(muchas, " ms"),
            cifra(antes, " ms"), razonDe(antes, muchas),
            meta(QStringLiteral("<= 3 ms"), muchas <= 3));
        tabla.fila(QStringLiteral("  40,000 kept / 10 kept") + donde,
            QString::number(muchas / diez, 'f', 2) + u'x',
            QString::number(antes / antesDiez, 'f', 1) + u'x', QString(),
            meta(QStringLiteral("<= 1.5x"), muchas <= 1.5 * diez));
        tabla.fila(QStringLiteral("  bytes written, 10 / 40,000 kept") + donde,
            QStringLiteral("%1 / %2").arg(bytesDiez).arg(bytesMuchas),
            QString::number(bytesAntes, 'f', 0), razonDe(bytesAntes, bytesMuchas),
            meta(QStringLiteral("the same for both"), bytesMuchas <= bytesDiez * 1.05 + 1));
    }
}

// First card, peak memory, warm decode, steps and the largest file, beside today's way.
void figurasDeFotos(const QDir &dir, int veces, QTextStream &salida)
{
    salida << "Making " << fotosDistintas << " camera photos, hard-linked under "
           << perfilesDeCamara.last() << " paths ...\n";
    salida.flush();
    prepararFotosDeCamara(dir);
    TablaFotos tabla { salida };
    CacheDeBanco caches(dir);
    const bool hayDosNucleos = QThread::idealThreadCount() >= 2
        && !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
    tabla.fila(QStringLiteral("photos on demand"), QStringLiteral("ours"),
        QStringLiteral("naive/floor"), QStringLiteral("ratio"), QStringLiteral("goal"));

    auto fria = [&](bool dosNucleos) {
        Entorno como;
        como.dosNucleos = dosNucleos;
        como.variablesDeCadaVez = [&caches] {
            return QStringList { QStringLiteral("XDG_CACHE_HOME=") + caches.nueva() };
        };
        return como;
    };
    auto caliente = [&](const QString &perfiles, bool dosNucleos) {
        Entorno como;
        como.dosNucleos = dosNucleos;
        como.variables = QStringList { QStringLiteral("XDG_CACHE_HOME=") + caches.nueva() };
        // One start writes the first cards' thumbnails.
        medirEn({ QStringLiteral("arranque"), perfiles }, 1, true, como);
        return como;
    };

    // Today's way, measured where it fits in a run of minutes, extrapolated past that: its
    // time and memory grow in proportion to the photos.
    const QString cien = archivoCamara(dir, 100);
    const QString mil = archivoCamara(dir, 1000);
    const Medida hoyMil
        = medirEn({ QStringLiteral("arranque-hoy"), mil, archivoCamara(dir, 1000, false) }, veces,
            true, Entorno());
    Medida hoyCienDos;
    if (hayDosNucleos) {
        Entorno dos;
        dos.dosNucleos = true;
        hoyCienDos
            = medirEn({ QStringLiteral("arranque-hoy"), cien, archivoCamara(dir, 100, false) },
                veces, true, dos);
    }

    for (const bool dosNucleos : { false, true }) {
        if (dosNucleos && !hayDosNucleos)
            continue;
        const QString donde = dosNucleos
            ? QStringLiteral(", 2 cores")
            : QStringLiteral(", %1 cores").arg(QThread::idealThreadCount());
        for (const int cuantos : { 1000, 10000 }) {
            const QString perfiles = archivoCamara(dir, cuantos);
            const double factor = dosNucleos ? cuantos / 100.0 : cuantos / 1000.0;
            const Medida hoy = dosNucleos ? hoyCienDos : hoyMil;
            const double hoyMs = hoy.ms * factor;
            const double hoyMib = hoy.mib * factor;
            const bool medidoHoy = !dosNucleos && cuantos == 1000;
            const QString deHoy = medidoHoy ? QString()
                                            : QStringLiteral(" (naive: %1 x the %2 measured)")
                                                  .arg(factor)
                                                  .arg(dosNucleos ? 100 : 1000);
            const Medida fr
                = medirEn({ QStringLiteral("arranque"), perfiles }, veces, true, fria(dosNucleos));
            const Entorno calor = caliente(perfiles, dosNucleos);
            const Medida ca = medirEn({ QStringLiteral("arranque"), perfiles }, veces, true, calor);
            const QString nombre = QStringLiteral("%L1 profiles").arg(cuantos) + donde;
            const bool conMeta = cuantos == 10000;
            const double limite = dosNucleos ? 600 : 300;
            tabla.fila(QStringLiteral("first card, cold, ") + nombre, cifra(fr.ms, " ms"),
                cifra(hoyMs, " ms"), razonDe(hoyMs, fr.ms),
                (conMeta ? meta(QStringLiteral("<= %1 ms").arg(limite), fr.ms <= limite)
                         : QString())
                    + deHoy);
            tabla.fila(QStringLiteral("peak memory, cold, ") + nombre, cifra(fr.mib, " MiB"),
                cifra(hoyMib, " MiB"), razonDe(hoyMib, fr.mib),
                (conMeta && !dosNucleos ? meta(QStringLiteral("<= 150 MiB"), fr.mib <= 150)
                                        : QString())
                    + deHoy);
            tabla.fila(QStringLiteral("first card, warm, ") + nombre, cifra(ca.ms, " ms"),
                cifra(hoyMs, " ms"), razonDe(hoyMs, ca.ms), deHoy.trimmed());
            tabla.fila(QStringLiteral("peak memory, warm, ") + nombre, cifra(ca.mib, " MiB"),
                cifra(hoyMib, " MiB"), razonDe(hoyMib, ca.mib), deHoy.trimmed());
        }
    }

    // The largest university: it starts, in about the time and memory of a small one.
    const Medida diezMil = medirEn(
        { QStringLiteral("arranque"), archivoCamara(dir, 10000) }, veces, true, fria(false));
    const Medida cuarenta = medirEn(
        { QStringLiteral("arranque"), archivoCamara(dir, 40000) }, veces, true, fria(false));
    tabla.fila(QStringLiteral("first card, cold, 40,000 profiles"), cifra(cuarenta.ms, " ms"),
        cifra(diezMil.ms, " ms"), razonDe(diezMil.ms, cuarenta.ms),
        meta(QStringLiteral("starts (beside: 10,000)"), cuarenta.ms > 0));
    tabla.fila(QStringLiteral("peak memory, cold, 40,000 profiles"), cifra(cuarenta.mib, " MiB"),
        cifra(diezMil.mib, " MiB"), razonDe(diezMil.mib, cuarenta.mib), QString());

    // The first card's photo with its thumbnail there, beside decoding the camera photo.
    {
        const QString rutaCache = caches.nueva();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(rutaCache));
        const QString foto = rutasDeFotos(mil).first();
        const QSize limite = limiteFotoPantalla();
        guardarMiniatura(cargarFoto(foto, limite));
        // Once before timing: the first call also sets up what any later one reuses.
        cargarFoto(foto, limite);
        auto mediana = [](int vueltas, const std::function<void()> &accion) {
            QList<double> tiempos;
            for (int i = 0; i < vueltas; ++i) {
                QElapsedTimer reloj;
                reloj.start();
                accion();
                tiempos << reloj.nsecsElapsed() / 1e6;
            }
            std::sort(tiempos.begin(), tiempos.end());
            return tiempos.at(tiempos.size() / 2);
        };
        bool desdeMiniatura = false;
        const double conMiniatura
            = mediana(21, [&] { desdeMiniatura = cargarFoto(foto, limite).desdeMiniatura; });
        const double sinMiniatura = mediana(5, [&] { decodificarFoto(foto, limite); });
        qunsetenv("XDG_CACHE_HOME");
        tabla.fila(QStringLiteral("first card's photo, warm: decode"), cifra(conMiniatura, " ms"),
            cifra(sinMiniatura, " ms"), razonDe(sinMiniatura, conMiniatura),
            meta(QStringLiteral("<= 5 ms"), desdeMiniatura && conMiniatura <= 5)
                + QStringLiteral(" (naive: the camera JPEG)"));
    }

    // Steps at 250 ms through camera photos, cold, beside the same steps with every photo
    // decoded beforehand (the floor).
    for (const bool dosNucleos : { false, true }) {
        if (dosNucleos && !hayDosNucleos)
            continue;
        const QString donde = dosNucleos ? QStringLiteral(", 2 cores") : QString();
        QString resto;
        const Medida paso
            = medirEn({ QStringLiteral("pasos"), mil }, veces, false, fria(dosNucleos), &resto);
        double maximo = 0;
        int vistas = 0, de = 0;
        const QString linea = resto.split(u'\n').filter(QStringLiteral("maximo=")).value(0);
        std::sscanf(
            linea.toUtf8().constData(), "maximo=%lf vistas=%d de=%d", &maximo, &vistas, &de);
        const Medida suelo = medirEn(
            { QStringLiteral("pasos-decodificadas"), mil }, veces, false, fria(dosNucleos));
        tabla.fila(QStringLiteral("card step every 250 ms: GUI thread") + donde,
            cifra(paso.ms, " ms"), cifra(suelo.ms, " ms"), razonDe(suelo.ms, paso.ms),
            meta(QStringLiteral("<= 3 ms (floor: all decoded; slowest step %1 ms)")
                     .arg(maximo, 0, 'f', 2),
                paso.ms <= 3));
        tabla.fila(QStringLiteral("  cards with their photo within the step") + donde,
            QStringLiteral("%1 of %2").arg(vistas).arg(de), QString(), QString(),
            meta(QStringLiteral("every card (last run)"), de > 0 && vistas == de));
    }
}

// The key held through camera photos, cold, ours beside the way before, on all cores and
// on 2; and the thumbnails' sizes each way wrote.
void figurasDeTecla(const QDir &dir, int veces, QTextStream &salida)
{
    if (!QFileInfo::exists(archivoCamara(dir, 1000)))
        prepararFotosDeCamara(dir);
    TablaFotos tabla { salida };
    CacheDeBanco caches(dir);
    const bool hayDosNucleos = QThread::idealThreadCount() >= 2
        && !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
    tabla.fila(QStringLiteral("key held, cold"), QStringLiteral("ours"), QStringLiteral("before"),
        QStringLiteral("ratio"), QStringLiteral("goal"));
    const QString perfiles = archivoCamara(dir, 1000);
    auto medianaKb = [](const QString &carpeta) {
        QList<qint64> tamanos;
        for (const QFileInfo &info : QDir(carpeta).entryInfoList(QDir::Files))
            tamanos << info.size();
        std::sort(tamanos.begin(), tamanos.end());
        return tamanos.isEmpty() ? 0.0 : tamanos.at(tamanos.size() / 2) / 1000.0;
    };
    for (const bool dosNucleos : { false, true }) {
        if (dosNucleos && !hayDosNucleos)
            continue;
        const QString donde = dosNucleos
            ? QStringLiteral(", 2 cores")
            : QStringLiteral(", %1 cores").arg(QThread::idealThreadCount());
        struct Cuenta
        {
            int paradas = 0, aTiempo = 0, pasos = 0, vistas = 0;
            double kb = 0;
            QString carpeta;
        } cuentas[2];
        for (int vez = 0; vez < qMax(3, veces); ++vez) {
            for (const bool antes : { false, true }) {
                Cuenta &cuenta = cuentas[antes];
                Entorno como;
                como.dosNucleos = dosNucleos;
                const QString cache = caches.nueva();
                como.variables = QStringList { QStringLiteral("XDG_CACHE_HOME=") + cache };
                QString resto;
                medirEn({ antes ? QStringLiteral("tecla-antes") : QStringLiteral("tecla"), perfiles,
                            QString::number(vez + 1) },
                    1, false, como, &resto);
                const QString linea
                    = resto.split(u'\n').filter(QStringLiteral("paradas=")).value(0);
                int paradas = 0, aTiempo = 0, pasos = 0, vistas = 0;
                std::sscanf(linea.toUtf8().constData(), "paradas=%d atiempo=%d pasos=%d vistas=%d",
                    &paradas, &aTiempo, &pasos, &vistas);
                cuenta.paradas += paradas;
                cuenta.aTiempo += aTiempo;
                cuenta.pasos += pasos;
                cuenta.vistas += vistas;
                cuenta.carpeta = cache
                    + (antes ? QStringLiteral("/thumbnails/x-large")
                             : QStringLiteral("/thumbnails/large"));
            }
        }
        auto por = [](int de, int total) { return total > 0 ? 100.0 * de / total : 0.0; };
        const double paradasNuestras = por(cuentas[0].aTiempo, cuentas[0].paradas);
        const double paradasAntes = por(cuentas[1].aTiempo, cuentas[1].paradas);
        tabla.fila(QStringLiteral("stops showing their photo within 100 ms") + donde,
            cifra(paradasNuestras, " %"), cifra(paradasAntes, " %"),
            razonDe(paradasNuestras, paradasAntes),
            meta(QStringLiteral(">= 95 % (%1 stops)").arg(cuentas[0].paradas),
                paradasNuestras >= 95));
        const double vistasNuestras = por(cuentas[0].vistas, cuentas[0].pasos);
        const double vistasAntes = por(cuentas[1].vistas, cuentas[1].pasos);
        tabla.fila(QStringLiteral("cards showing their photo while held") + donde,
            cifra(vistasNuestras, " %"), cifra(vistasAntes, " %"),
            razonDe(vistasNuestras, vistasAntes),
            meta(QStringLiteral(">= 50 % (%1 cards)").arg(cuentas[0].pasos), vistasNuestras >= 50));
        const double kb = medianaKb(cuentas[0].carpeta);
        const double kbAntes = medianaKb(cuentas[1].carpeta);
        tabla.fila(QStringLiteral("thumbnail written, median (last run)") + donde, cifra(kb, " KB"),
            cifra(kbAntes, " KB"), razonDe(kbAntes, kb),
            meta(QStringLiteral("<= 80 KB"), kb > 0 && kb <= 80));
    }
}

// Start-ups on 1, 40,000 and 100,000 profiles, each with a camera photo path of its own
// (the first card's is there, the others are not read at start), cold (an empty
// thumbnail cache) and warm (the first cards' thumbnails written by a run before), on
// every core and on 2: the large ones beside the 1-profile start, the floor.
void figurasDeMuchosPerfiles(const QDir &dir, int veces, QTextStream &salida)
{
    const QList<int> cuantos { 1, 40000, 100000 };
    dir.mkpath(QStringLiteral("muchos"));
    const QString foto = dir.filePath(QStringLiteral("muchos/camara.jpg"));
    escribir(foto, jpeg(fotoDeCamara(0), 0));
    QMap<int, QString> archivos;
    QByteArray perfiles = cabeceraPerfiles + "\n";
    for (int i = 0; i < cuantos.last(); ++i) {
        // Row 0's photo exists; the rest name files of their own that are never opened.
        const QString ruta = i == 0
            ? foto
            : dir.filePath(QStringLiteral("muchos/p%1.jpg").arg(i, 6, 10, QChar(u'0')));
        perfiles
            += QStringLiteral("Persona Número %1,Ingeniería %2,%3,%4,\"Cine;Música;Yoga\",%5\n")
                   .arg(i)
                   .arg(i % 7)
                   .arg(18 + i % 10)
                   .arg(i % 2)
                   .arg(ruta)
                   .toUtf8();
        if (cuantos.contains(i + 1)) {
            archivos[i + 1] = dir.filePath(QStringLiteral("muchos/perfiles%1.csv").arg(i + 1));
            escribir(archivos[i + 1], perfiles);
        }
    }

    TablaFotos tabla { salida };
    CacheDeBanco caches(dir);
    tabla.fila(QStringLiteral("many profiles"), QStringLiteral("ours"), QStringLiteral("1 profile"),
        QStringLiteral("ratio"), QStringLiteral("goal"));
    const bool hayDosNucleos = QThread::idealThreadCount() >= 2
        && !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
    for (const bool dosNucleos : { false, true }) {
        if (dosNucleos && !hayDosNucleos)
            continue;
        const QString donde = dosNucleos
            ? QStringLiteral(", 2 cores")
            : QStringLiteral(", %1 cores").arg(QThread::idealThreadCount());
        for (const bool fria : { true, false }) {
            Entorno como;
            como.dosNucleos = dosNucleos;
            if (fria) {
                como.variablesDeCadaVez = [&caches] {
                    return QStringList { QStringLiteral("XDG_CACHE_HOME=") + caches.nueva() };
                };
            } else {
                como.variables = QStringList { QStringLiteral("XDG_CACHE_HOME=") + caches.nueva() };
                medirEn({ QStringLiteral("arranque"), archivos[1] }, 1, true, como);
            }
            const QString estado = fria ? QStringLiteral("cold") : QStringLiteral("warm");
            const Medida uno
                = medirEn({ QStringLiteral("arranque"), archivos[1] }, veces, true, como);
            for (const int n : { 40000, 100000 }) {
                const Medida muchos
                    = medirEn({ QStringLiteral("arranque"), archivos[n] }, veces, true, como);
                const QString nombre
                    = QStringLiteral("%1, %L2 profiles").arg(estado).arg(n) + donde;
                const bool conMeta = n == 40000;
                tabla.fila(QStringLiteral("start-up, ") + nombre, cifra(muchos.ms, " ms"),
                    cifra(uno.ms, " ms"), razonDe(muchos.ms, uno.ms),
                    conMeta ? meta(QStringLiteral("<= 1.5x"), muchos.ms <= 1.5 * uno.ms)
                            : QString());
                tabla.fila(QStringLiteral("  peak memory"), cifra(muchos.mib, " MiB"),
                    cifra(uno.mib, " MiB"), razonDe(muchos.mib, uno.mib),
                    conMeta ? meta(QStringLiteral("<= 1.5x"), muchos.mib <= 1.5 * uno.mib)
                            : QString());
            }
        }
    }
    // Where the time goes: the rows alone, read from memory.
    const Medida lecturaUno = medir({ QStringLiteral("lectura"), archivos[1] }, veces, false);
    for (const int n : { 40000, 100000 }) {
        const Medida lectura = medir({ QStringLiteral("lectura"), archivos[n] }, veces, false);
        tabla.fila(QStringLiteral("  of which reading the rows, %L1").arg(n),
            cifra(lectura.ms, " ms"), cifra(lecturaUno.ms, " ms"), QString(),
            QStringLiteral("%1 ns a row").arg(lectura.ms * 1e6 / n, 0, 'f', 0));
    }
}

// Opening a chat of a million messages (time, and memory beyond that of a chat of an empty
// file) and an older page with many messages shown.
template <typename Fila, typename Razon>
void filasDeChat(const QDir &dir, int veces, const Fila &fila, const Razon &razon)
{
    prepararChats(dir);
    const QString largo = dir.filePath(QStringLiteral("chat_largo.txt"));
    const Medida vacio = medir(
        { QStringLiteral("chat"), dir.filePath(QStringLiteral("chat_vacio.txt")) }, veces, false);
    const Medida chat = medir({ QStringLiteral("chat"), largo }, veces, false);
    const Medida chatIngenuo = medir({ QStringLiteral("chat-ingenuo"), largo }, veces, false);
    const QString mensajes = QLocale(QLocale::English).toString(mensajesDeChatLargo);
    fila(QStringLiteral("chat of %1 messages, first paint").arg(mensajes), cifra(chat.ms, " ms"),
        cifra(chatIngenuo.ms, " ms"), razon(chatIngenuo.ms, chat.ms));
    const double extra = qMax(0.01, chat.mib - vacio.mib);
    const double extraIngenuo = qMax(0.01, chatIngenuo.mib - vacio.mib);
    fila(QStringLiteral("  the same, memory beyond an empty chat"), cifra(extra, " MiB"),
        cifra(extraIngenuo, " MiB"), razon(extraIngenuo, extra));
    const Medida lineaLarga
        = medir({ QStringLiteral("chat"), dir.filePath(QStringLiteral("chat_linea_larga.txt")) },
            veces, false);
    fila(QStringLiteral("chat of one 100 MB line, first paint"), cifra(lineaLarga.ms, " ms"),
        cifra(chat.ms, " ms"), QStringLiteral("(vs 1M chat)"));
    fila(QStringLiteral("  the same, memory beyond an empty chat"),
        cifra(qMax(0.01, lineaLarga.mib - vacio.mib), " MiB"), cifra(extra, " MiB"),
        QStringLiteral("(vs 1M chat)"));
    const QStringList pagina { largo, QString::number(mensajesMostradosAntes) };
    const Medida anterior = medir(QStringList { QStringLiteral("pagina") } + pagina, veces, false);
    const Medida anteriorIngenua
        = medir(QStringList { QStringLiteral("pagina-ingenua") } + pagina, veces, false);
    fila(QStringLiteral("older page, %1 shown")
             .arg(QLocale(QLocale::English).toString(mensajesMostradosAntes)),
        cifra(anterior.ms, " ms"), cifra(anteriorIngenua.ms, " ms"),
        razon(anteriorIngenua.ms, anterior.ms));
    // The naive way keeps every page in the transcript: none comes back.
    const Medida siguiente
        = medir(QStringList { QStringLiteral("pagina-siguiente") } + pagina, veces, false);
    fila(QStringLiteral("  a page back at the end, scrolling down"), cifra(siguiente.ms, " ms"),
        QStringLiteral("-"), QString());
    const Medida etiquetas
        = medir({ QStringLiteral("chat"), dir.filePath(QStringLiteral("chat_etiquetas.txt")) },
            veces, false);
    const Medida letras = medir(
        { QStringLiteral("chat"), dir.filePath(QStringLiteral("chat_letras.txt")) }, veces, false);
    const QString cuantas = QLocale(QLocale::English).toString(letrasEntreEtiquetas);
    // The second column is the floor here, not a naive way: the same letters without tags.
    fila(QStringLiteral("<b>a</b> x %1 / untagged, 1st paint").arg(cuantas),
        cifra(etiquetas.ms, " ms"), cifra(letras.ms, " ms"), razon(letras.ms, etiquetas.ms));

    // Scrolled through to the top and back once: one run, it takes a while.
    struct Recorrido
    {
        Medida medida;
        double abiertoMib = 0;
        double maximo = 0;
    };
    auto recorrer = [&](const QString &escenario) {
        QString resto;
        Recorrido hecho;
        hecho.medida = medirEn({ escenario, largo }, 1, false, Entorno(), &resto);
        long abierto = 0, guardados = 0;
        long long paginas = 0;
        const QString linea = resto.split(u'\n').filter(QStringLiteral("abierto=")).value(0);
        std::sscanf(linea.toUtf8().constData(), "abierto=%ld paginas=%lld maximo=%lf guardados=%ld",
            &abierto, &paginas, &hecho.maximo, &guardados);
        hecho.abiertoMib = abierto / 1024.0;
        return hecho;
    };
    const Recorrido nuestro = recorrer(QStringLiteral("recorrido"));
    const Recorrido ingenuo = recorrer(QStringLiteral("recorrido-ingenuo"));
    const double crecido = qMax(0.01, nuestro.medida.mib - nuestro.abiertoMib);
    const double crecidoIngenuo = qMax(0.01, ingenuo.medida.mib - ingenuo.abiertoMib);
    fila(QStringLiteral("1M scrolled to top and back: memory"), cifra(crecido, " MiB"),
        cifra(crecidoIngenuo, " MiB"), razon(crecidoIngenuo, crecido));
    std::printf("  goal: <= +30 MiB beyond the open chat: %s\n", crecido <= 30 ? "met" : "NOT met");
    fila(QStringLiteral("  a page on the way, median"), cifra(nuestro.medida.ms, " ms"),
        cifra(ingenuo.medida.ms, " ms"), razon(ingenuo.medida.ms, nuestro.medida.ms));
    fila(QStringLiteral("  a page on the way, slowest"), cifra(nuestro.maximo, " ms"),
        cifra(ingenuo.maximo, " ms"), razon(ingenuo.maximo, nuestro.maximo));
    std::printf("  goal: every page <= 30 ms: %s\n", nuestro.maximo <= 30 ? "met" : "NOT met");
    std::fflush(stdout);
}

// A shared conversation: how soon a line the sync engine puts into the folder reaches the
// follower, what a new message costs in a conversation of a million, and the whole way
// through two real Syncthing instances on the loopback.
namespace compartida {

const QString ana = QStringLiteral("ana_ruiz");
const QString lucia = QStringLiteral("lucía_fernández");

double mediana(QList<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores.isEmpty() ? 0 : valores.at(valores.size() / 2);
}

// Ana's line, put in as a sync engine puts it: the new file written aside, renamed over.
void ponerComoElMotor(const QString &ruta, const QByteArray &contenido)
{
    const QString temporal = QFileInfo(ruta).dir().filePath(
        QStringLiteral(".syncthing.") + QFileInfo(ruta).fileName() + QStringLiteral(".tmp"));
    escribir(temporal, contenido);
    if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData())
        != 0)
        qFatal("cannot rename %s", qPrintable(temporal));
}

// From the line being in the folder to the follower's signal, and the floor: the follower
// looking at once, as soon as the line is in.
struct Llegada
{
    double ms = 0;
    double suelo = 0;
};

Llegada llegada(const QDir &dir, int veces, bool conNotificaciones, int sondeo)
{
    const QString carpeta = dir.filePath(QStringLiteral("compartida-%1").arg(conNotificaciones));
    QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).filePath(nombreArchivoCompartido(lucia, ana, ana));
    QByteArray contenido;
    escribir(ruta, contenido);
    SeguidorDeArchivo seguidor(carpeta, lucia, ana);
    seguidor.setConNotificaciones(conNotificaciones);
    seguidor.setIntervaloSondeo(sondeo);
    seguidor.iniciar();
    QList<double> tiempos, suelos;
    QElapsedTimer reloj;
    QEventLoop bucle;
    QTimer plazo;
    plazo.setSingleShot(true);
    plazo.setInterval(10000);
    QObject::connect(&plazo, &QTimer::timeout, [] { qFatal("the follower said nothing"); });
    QObject::connect(&seguidor, &SeguidorDeArchivo::mensajesNuevos, &bucle, [&] {
        tiempos << reloj.nsecsElapsed() / 1e6;
        bucle.quit();
    });
    for (int i = 0; i < veces; ++i) {
        contenido += lineaConversacion(true, QDateTime(QDate(2024, 5, 1), QTime(10, 0)).addSecs(i),
            QStringLiteral("mensaje %1").arg(i))
                         .toUtf8();
        // Not at once after the last: the poll's phase is any.
        QThread::msleep(QRandomGenerator::global()->bounded(conNotificaciones ? 20 : sondeo));
        reloj.start();
        ponerComoElMotor(ruta, contenido);
        plazo.start();
        bucle.exec();
        plazo.stop();
    }
    // The floor: the look itself, right after the line went in.
    seguidor.setConNotificaciones(false);
    seguidor.setIntervaloSondeo(3600 * 1000);
    QObject::disconnect(&seguidor, &SeguidorDeArchivo::mensajesNuevos, &bucle, nullptr);
    for (int i = 0; i < veces; ++i) {
        contenido += lineaConversacion(true, QDateTime(QDate(2024, 5, 2), QTime(10, 0)).addSecs(i),
            QStringLiteral("suelo %1").arg(i))
                         .toUtf8();
        reloj.start();
        ponerComoElMotor(ruta, contenido);
        seguidor.revisar();
        suelos << reloj.nsecsElapsed() / 1e6;
    }
    return { mediana(tiempos), mediana(suelos) };
}

// The median cost of `veces` calls of `accion`.
double costo(int veces, const std::function<void(int)> &accion)
{
    QList<double> tiempos;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        accion(i);
        tiempos << reloj.nsecsElapsed() / 1e6;
    }
    return mediana(tiempos);
}

template <typename Fila, typename Razon>
void filas(const QDir &dir, int veces, const Fila &fila, const Razon &razon)
{
    const int vueltas = qMax(21, veces * 7);
    std::printf("shared conversation (ratio: ours / the figure beside it)\n");
    const Llegada avisada = llegada(dir, vueltas, true, 5000);
    fila(QStringLiteral("shared: line in folder to signal"), cifra(avisada.ms, " ms"),
        cifra(avisada.suelo, " ms"), razon(avisada.ms, avisada.suelo));
    std::printf("  (floor: the follower looking at once; goal <= 100 ms: %s)\n",
        avisada.ms <= 100 ? "met" : "NOT met");
    const int sondeo = 200;
    const Llegada sondeada = llegada(dir, vueltas, false, sondeo);
    fila(QStringLiteral("  the same, poll of %1 ms only").arg(sondeo), cifra(sondeada.ms, " ms"),
        cifra(sondeo, " ms"), razon(sondeada.ms, sondeo));
    std::printf("  (beside: the poll interval; goal <= the interval: %s)\n",
        sondeada.ms <= sondeo ? "met" : "NOT met");

    // A new message in a conversation of a million: into the working-directory file and the
    // own shared file, beside into the working-directory file alone; and the other side's look.
    QByteArray millon;
    for (int i = 0; i < mensajesDeChatLargo; ++i)
        millon += "YO|2024-03-05T09:07:41|Mensaje número " + QByteArray::number(i)
            + ", que dice algo corriente\n";
    const QString carpeta = dir.filePath(QStringLiteral("compartida-millon"));
    QDir().mkpath(carpeta);
    const QString local = dir.filePath(QStringLiteral("chat_millon.txt"));
    const QString soloLocal = dir.filePath(QStringLiteral("chat_millon_local.txt"));
    const QString propio = QDir(carpeta).filePath(nombreArchivoCompartido(ana, lucia, ana));
    for (const QString &ruta : { local, soloLocal, propio })
        escribir(ruta, millon);
    auto lineaDe = [](int i) {
        return lineaConversacion(true, QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(i),
            QStringLiteral("nuevo %1").arg(i))
            .toUtf8();
    };
    const double compartido = costo(vueltas, [&](int i) {
        if (!guardarMensajeCompartido(local, propio, lineaDe(i)).compartido)
            qFatal("the shared append failed");
    });
    const double soloUno = costo(vueltas, [&](int i) {
        if (!guardarEnArchivoConversacion(soloLocal, lineaDe(i)))
            qFatal("the append failed");
    });
    const QString mensajes = QLocale(QLocale::English).toString(mensajesDeChatLargo);
    fila(QStringLiteral("shared: send in %1 messages").arg(mensajes), cifra(compartido, " ms"),
        cifra(soloUno, " ms"), razon(compartido, soloUno));
    std::printf(
        "  (beside: appending to the local file alone; it writes two files; goal <= 5 ms: %s)\n",
        compartido <= 5 ? "met" : "NOT met");
    SeguidorDeArchivo seguidor(carpeta, lucia, ana);
    seguidor.setConNotificaciones(false);
    seguidor.setIntervaloSondeo(3600 * 1000);
    seguidor.iniciar();
    const double recibir = costo(vueltas, [&](int i) {
        guardarEnArchivoConversacion(propio, lineaDe(vueltas + i));
        seguidor.revisar();
    });
    fila(QStringLiteral("  receive one there (append + look)"), cifra(recibir, " ms"),
        cifra(soloUno, " ms"), razon(recibir, soloUno));

    // The whole way: Ana's send to Lucía's follower, through both engines.
#ifndef KERIMBA_CON_SYNCTHING
    std::printf("shared through Syncthing: not measured (this build has no Qt Network)\n");
#else
    const QString motivo = ParDeSyncthing::motivoParaNoCorrer();
    if (!motivo.isEmpty()) {
        std::printf("shared through Syncthing: not measured (%s)\n", qPrintable(motivo));
        return;
    }
    ParDeSyncthing syncthing(dir.filePath(QStringLiteral("syncthing")));
    QString error;
    if (!syncthing.iniciar(&error))
        qFatal("Syncthing: %s", qPrintable(error));
    const QString localAna = dir.filePath(QStringLiteral("chat_ana.txt"));
    const QString deAna
        = QDir(syncthing.carpeta(0)).filePath(nombreArchivoCompartido(ana, lucia, ana));
    SeguidorDeArchivo deLucia(syncthing.carpeta(1), lucia, ana);
    deLucia.iniciar();
    QList<double> tiempos;
    QElapsedTimer reloj;
    QEventLoop bucle;
    QTimer plazo;
    plazo.setSingleShot(true);
    plazo.setInterval(60000);
    QObject::connect(&plazo, &QTimer::timeout, [] { qFatal("nothing came through Syncthing"); });
    QObject::connect(&deLucia, &SeguidorDeArchivo::mensajesNuevos, &bucle, [&] {
        tiempos << reloj.nsecsElapsed() / 1e6;
        bucle.quit();
    });
    const int envios = qMax(7, veces * 3);
    for (int i = 0; i < envios; ++i) {
        reloj.start();
        if (!guardarMensajeCompartido(localAna, deAna, lineaDe(i)).compartido)
            qFatal("the shared append failed");
        plazo.start();
        bucle.exec();
        plazo.stop();
        // Each send on its own, as a conversation goes.
        QThread::msleep(300);
    }
    const double total = mediana(tiempos);
    fila(QStringLiteral("shared: send to the other's signal"), cifra(total, " ms"),
        cifra(1000, " ms"), razon(total, 1000));
    std::printf("  (through two Syncthing instances, median of %d; beside: the 1 s watcher delay "
                "configured)\n",
        envios);
#endif
}

} // namespace compartida

int padre(int veces, bool soloPerfiles)
{
    QTemporaryDir dir;
    std::printf("Making the data in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    prepararDatos(QDir(dir.path()));
    const QString muestra = dir.filePath("muestra.csv");

    QTextStream salida(stdout);
    if (soloPerfiles) {
        figurasDeMuchosPerfiles(QDir(dir.path()), veces, salida);
        return 0;
    }
    auto fila = [&](const QString &que, const QString &nuestra, const QString &ingenua,
                    const QString &razon) {
        salida << qSetFieldWidth(40) << Qt::left << que << qSetFieldWidth(14) << Qt::right
               << nuestra << ingenua << razon << qSetFieldWidth(0) << '\n';
        salida.flush();
    };
    auto veces_ = [](double ingenua, double nuestra) {
        return QString::number(ingenua / nuestra, 'f', 1) + u'x';
    };
    salida << QThread::idealThreadCount() << " cores, median of " << veces << " runs\n";
    fila(QStringLiteral("figure"), QStringLiteral("ours"), QStringLiteral("naive"),
        QStringLiteral("naive/ours"));

    // KERIMBA_BENCH_DECISIONES=1: the decisions' figures alone.
    filasDeDecisiones(veces, salida);
    if (qEnvironmentVariableIsSet("KERIMBA_BENCH_DECISIONES"))
        return 0;

    // Start-ups to the first painted frame, on a real X server where there is one.
    const ServidorX servidor;
    const Entorno pantalla = servidor.entorno();
    salida << "start-ups below drawn on " << servidor.nombre() << '\n';
    const Medida vacia = medirEn({ QStringLiteral("vacia") }, veces, true, pantalla);
    const Medida muestraNuestra
        = medirEn({ QStringLiteral("arranque"), muestra }, veces, true, pantalla);
    const Medida muestraIngenua = medirEn(
        { QStringLiteral("arranque-ingenuo"), muestra, dir.filePath("muestra_sin_fotos.csv") },
        veces, true, pantalla);
    fila(QStringLiteral("start-up, sample (time)"), cifra(muestraNuestra.ms, " ms"),
        cifra(muestraIngenua.ms, " ms"), veces_(muestraIngenua.ms, muestraNuestra.ms));
    fila(QStringLiteral("start-up, sample (peak memory)"), cifra(muestraNuestra.mib, " MiB"),
        cifra(muestraIngenua.mib, " MiB"), veces_(muestraIngenua.mib, muestraNuestra.mib));
    fila(QStringLiteral("bare Qt window (time, memory)"), cifra(vacia.ms, " ms"),
        cifra(vacia.mib, " MiB"), QString());
    fila(QStringLiteral("  sample start-up / bare window"), veces_(muestraNuestra.ms, vacia.ms),
        veces_(muestraNuestra.mib, vacia.mib), QStringLiteral("(time, mem)"));
    const Medida conTexto = medirEn({ QStringLiteral("vacia-texto") }, veces, true, pantalla);
    fila(QStringLiteral("window with a label, emoji button"), cifra(conTexto.ms, " ms"),
        cifra(conTexto.mib, " MiB"), QString());
    fila(QStringLiteral("  sample start-up / that window"), veces_(muestraNuestra.ms, conTexto.ms),
        veces_(muestraNuestra.mib, conTexto.mib), QStringLiteral("(time, mem)"));
    salida << "  goal: sample start-up <= 1.15 x that window: "
           << (muestraNuestra.ms <= 1.15 * conTexto.ms ? "met" : "NOT met") << '\n';

    figurasDeFotos(QDir(dir.path()), veces, salida);
    figurasDeMuchosPerfiles(QDir(dir.path()), veces, salida);
    figurasDeTecla(QDir(dir.path()), veces, salida);

    filasDeChat(QDir(dir.path()), veces, fila, veces_);

    compartida::filas(QDir(dir.path()), veces, fila, veces_);
    return 0;
}

// The shared-conversation figures alone (scripts/bench --compartida).
int soloCompartida(int veces)
{
    QTemporaryDir dir;
    QTextStream salida(stdout);
    auto fila = [&](const QString &que, const QString &nuestra, const QString &otra,
                    const QString &razon) {
        salida << qSetFieldWidth(40) << Qt::left << que << qSetFieldWidth(14) << Qt::right
               << nuestra << otra << razon << qSetFieldWidth(0) << '\n';
        salida.flush();
    };
    auto veces_
        = [](double una, double otra) { return QString::number(una / otra, 'f', 1) + u'x'; };
    fila(QStringLiteral("figure"), QStringLiteral("ours"), QStringLiteral("beside"),
        QStringLiteral("ratio"));
    compartida::filas(QDir(dir.path()), veces, fila, veces_);
    return 0;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    if (argumentos.value(0) == u"--escenario")
        return hijo(app, argumentos.mid(1));
    int veces = 3;
    const bool soloDeCompartida = argumentos.removeAll(QStringLiteral("--compartida")) > 0;
    if (argumentos.value(0) == u"--veces") {
        veces = qMax(1, argumentos.value(1).toInt());
        argumentos = argumentos.mid(2);
    }
    // Only the key held through camera photos, which takes some minutes of its own.
    if (argumentos.value(0) == u"--tecla") {
        QTemporaryDir dir;
        QTextStream salida(stdout);
        salida << QThread::idealThreadCount() << " cores, " << qMax(3, veces) << " runs pooled\n";
        figurasDeTecla(QDir(dir.path()), veces, salida);
        return 0;
    }
    // --perfiles: the start-ups on many profiles alone.
    return soloDeCompartida ? soloCompartida(veces)
                            : padre(veces, argumentos.value(0) == u"--perfiles");
}
