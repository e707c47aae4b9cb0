// SPDX-License-Identifier: GPL-3.0-or-later
// Kerimba's start-up, card and chat figures, our way beside the naive way, in one run.
// Makes its own data in a temporary folder; every figure is the median of a few runs, each
// in a child process of its own, so that its peak memory is its own.

#include "chatwindow.h"
#include "conversacion.h"
#include "jpeg.h"
#include "mainwindow.h"
#include "perfilcsv.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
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

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h needs the types windows.h declares.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

constexpr int fotosDeCamara = 100;
constexpr int mensajesDeChatLargo = 1000000;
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

// The data: camera photos (every fourth taken sideways), a profile file naming them, the
// sample profile file, and conversations of each length.
void prepararDatos(const QDir &dir)
{
    // A few distinct photos, each copied under many names: every path is decoded anew.
    const QList<int> variantes { 0, 1, 2, 3 };
    const QList<QByteArray> distintas = QtConcurrent::blockingMapped(
        variantes, [](int v) { return jpeg(fotoDeCamara(v), v == 3 ? 6 : 0); });
    QByteArray perfiles = "Nombre,Carrera,Edad,DioLike,Intereses,Imagen\n";
    for (int i = 0; i < fotosDeCamara; ++i) {
        const QString ruta = dir.filePath(QStringLiteral("camara%1.jpg").arg(i));
        escribir(ruta, distintas.at(i % distintas.size()));
        perfiles += QStringLiteral("Persona %1,Carrera,20,%2,\"Cine;Música\",%3\n")
                        .arg(i)
                        .arg(i % 2)
                        .arg(ruta)
                        .toUtf8();
    }
    escribir(dir.filePath("camara.csv"), perfiles);
    escribir(dir.filePath("camara_sin_fotos.csv"), sinFotos(perfiles));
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
    alPrimerPintado(&ventana, [&] {
        informar(ahoraMs(), 0);
        app.quit();
    });
    ventana.show();
    return app.exec();
}

// The program's start-up: the main window on a profile file, to its first painted card.
int arranque(QApplication &app, const QString &perfiles)
{
    MainWindow ventana(perfiles);
    alPrimerPintado(&ventana, [&] {
        informar(ahoraMs(), 0);
        app.quit();
    });
    ventana.show();
    return app.exec();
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
    MainWindow ventana(sinFotos);
    auto *imagen = ventana.findChild<QLabel *>(QStringLiteral("labelImagen"));
    if (!fotos.isEmpty() && !fotos.first().isNull())
        imagen->setPixmap(
            fotos.first().scaled(imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    alPrimerPintado(&ventana, [&] {
        informar(ahoraMs(), 0);
        app.quit();
    });
    ventana.show();
    return app.exec();
}

// One step from card to card with camera photos, the median of many steps: ours (Dislike
// fills the card from the record) and the naive one (the texts, and the photo scaled from
// its full size).
int pasoDeTarjeta(QApplication &app, const QString &perfiles, bool ingenuo)
{
    MainWindow ventana(perfiles);
    ventana.show();
    QPixmap completa;
    if (ingenuo)
        completa.load(rutasDeFotos(perfiles).first());
    auto *imagen = ventana.findChild<QLabel *>(QStringLiteral("labelImagen"));
    auto *nombre = ventana.findChild<QLabel *>(QStringLiteral("labelNombre"));
    auto *carrera = ventana.findChild<QLabel *>(QStringLiteral("labelCarrera"));
    auto *intereses = ventana.findChild<QLabel *>(QStringLiteral("labelIntereses"));
    QTimer::singleShot(0, &ventana, [&] {
        QList<double> pasos;
        QElapsedTimer reloj;
        for (int i = 1; i < ventana.listaUsuarios().size(); ++i) {
            reloj.start();
            if (ingenuo) {
                const Usuario &usuario = ventana.listaUsuarios().at(i);
                nombre->setText(QStringLiteral("Nombre: ") + usuario.nombre());
                carrera->setText(QStringLiteral("Carrera: ") + usuario.carrera());
                intereses->setText(QStringLiteral("Intereses: ") + usuario.textoIntereses());
                imagen->setPixmap(
                    completa.scaled(imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            } else {
                QMetaObject::invokeMethod(&ventana, "manejarDislike");
            }
            pasos << reloj.nsecsElapsed() / 1e6;
        }
        std::sort(pasos.begin(), pasos.end());
        informar(0, pasos.at(pasos.size() / 2));
        app.quit();
    });
    return app.exec();
}

// The two students of the chat scenarios, and a working folder holding their conversation
// file with the given file's bytes, or none.
struct ParDeChat
{
    Usuario yo { QStringLiteral("Bb Cc"), QStringLiteral("Informática"), 22, false, QString() };
    Usuario ana { QStringLiteral("Aa Dd"), QStringLiteral("Medicina"), 21, true, QString() };
    QTemporaryDir trabajo;

    explicit ParDeChat(const QString &conversacion)
    {
        QDir::setCurrent(trabajo.path());
        if (!conversacion.isEmpty())
            QFile::copy(conversacion, nombreArchivoChat(yo.nombre(), ana.nombre()));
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

// One older page with `mostrados` messages already in the transcript, from the scroll to
// the top to the repainted view, the median of a few pages: ours, or the naive way (the
// whole file split at opening, and the whole document measured to keep the view in place).
int paginaAnterior(QApplication &app, const QString &conversacion, int mostrados, bool ingenuo)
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
        while (transcripcion->document()->blockCount() < mostrados) {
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
                barra->setValue(barra->minimum());
            transcripcion->viewport()->repaint();
            paginas << reloj.nsecsElapsed() / 1e6;
        }
        std::sort(paginas.begin(), paginas.end());
        informar(0, paginas.at(paginas.size() / 2));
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
    alPrimerPintado(&ventana, [&] {
        informar(ahoraMs(), 0);
        app.quit();
    });
    ventana.show();
    return app.exec();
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
    if (escenario == u"arranque-ingenuo")
        return arranqueIngenuo(app, argumentos.value(1), argumentos.value(2));
    if (escenario == u"paso" || escenario == u"paso-ingenuo")
        return pasoDeTarjeta(app, argumentos.value(1), escenario == u"paso-ingenuo");
    if (escenario == u"chat" || escenario == u"chat-ingenuo")
        return abrirChat(app, argumentos.value(1), escenario == u"chat-ingenuo");
    if (escenario == u"pagina" || escenario == u"pagina-ingenua")
        return paginaAnterior(
            app, argumentos.value(1), argumentos.value(2).toInt(), escenario == u"pagina-ingenua");
    qFatal("unknown scenario %s", qPrintable(escenario));
}

// The parent: runs the scenarios and prints the table.

struct Medida
{
    double ms = 0;
    double mib = 0;
};

// The median of `veces` runs of a scenario. Start-up runs count from the moment the child
// is started to its first paint; the others take the time the child measured.
Medida medir(const QStringList &argumentos, int veces, bool desdeElInicio)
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
        proceso.setProcessEnvironment(entorno);
        proceso.setProcessChannelMode(QProcess::MergedChannels);
        const double inicio = ahoraMs();
        proceso.start(QCoreApplication::applicationFilePath(),
            QStringList { QStringLiteral("--escenario") } + argumentos);
        if (!proceso.waitForFinished(600000) || proceso.exitCode() != 0)
            qFatal("scenario %s failed", qPrintable(argumentos.join(u' ')));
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
    }
    std::sort(tiempos.begin(), tiempos.end());
    std::sort(memorias.begin(), memorias.end());
    return { tiempos.at(tiempos.size() / 2), memorias.at(memorias.size() / 2) };
}

QString cifra(double valor, const char *unidad)
{
    return QString::number(valor, 'f', valor < 10 ? 2 : 1) + QLatin1String(unidad);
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
    const QStringList pagina { largo, QString::number(mensajesMostradosAntes) };
    const Medida anterior = medir(QStringList { QStringLiteral("pagina") } + pagina, veces, false);
    const Medida anteriorIngenua
        = medir(QStringList { QStringLiteral("pagina-ingenua") } + pagina, veces, false);
    fila(QStringLiteral("older page, %1 shown")
             .arg(QLocale(QLocale::English).toString(mensajesMostradosAntes)),
        cifra(anterior.ms, " ms"), cifra(anteriorIngenua.ms, " ms"),
        razon(anteriorIngenua.ms, anterior.ms));
}

int padre(int veces)
{
    QTemporaryDir dir;
    std::printf("Making the data in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    prepararDatos(QDir(dir.path()));
    const QString camara = dir.filePath("camara.csv");
    const QString camaraSinFotos = dir.filePath("camara_sin_fotos.csv");
    const QString muestra = dir.filePath("muestra.csv");

    QTextStream salida(stdout);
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

    const Medida vacia = medir({ QStringLiteral("vacia") }, veces, true);
    const Medida muestraNuestra = medir({ QStringLiteral("arranque"), muestra }, veces, true);
    const Medida muestraIngenua = medir(
        { QStringLiteral("arranque-ingenuo"), muestra, dir.filePath("muestra_sin_fotos.csv") },
        veces, true);
    fila(QStringLiteral("start-up, sample (time)"), cifra(muestraNuestra.ms, " ms"),
        cifra(muestraIngenua.ms, " ms"), veces_(muestraIngenua.ms, muestraNuestra.ms));
    fila(QStringLiteral("start-up, sample (peak memory)"), cifra(muestraNuestra.mib, " MiB"),
        cifra(muestraIngenua.mib, " MiB"), veces_(muestraIngenua.mib, muestraNuestra.mib));
    fila(QStringLiteral("bare Qt window (time, memory)"), cifra(vacia.ms, " ms"),
        cifra(vacia.mib, " MiB"), QString());
    fila(QStringLiteral("  sample start-up / bare window"), veces_(muestraNuestra.ms, vacia.ms),
        veces_(muestraNuestra.mib, vacia.mib), QStringLiteral("(time, mem)"));
    const Medida conTexto = medir({ QStringLiteral("vacia-texto") }, veces, true);
    fila(QStringLiteral("window with a label, emoji button"), cifra(conTexto.ms, " ms"),
        cifra(conTexto.mib, " MiB"), QString());
    fila(QStringLiteral("  sample start-up / that window"), veces_(muestraNuestra.ms, conTexto.ms),
        veces_(muestraNuestra.mib, conTexto.mib), QStringLiteral("(time, mem)"));

    const Medida camaraNuestra = medir({ QStringLiteral("arranque"), camara }, veces, true);
    const Medida camaraIngenua
        = medir({ QStringLiteral("arranque-ingenuo"), camara, camaraSinFotos }, veces, true);
    fila(QStringLiteral("start-up, 100 camera photos (time)"), cifra(camaraNuestra.ms, " ms"),
        cifra(camaraIngenua.ms, " ms"), veces_(camaraIngenua.ms, camaraNuestra.ms));
    fila(QStringLiteral("start-up, 100 camera photos (memory)"), cifra(camaraNuestra.mib, " MiB"),
        cifra(camaraIngenua.mib, " MiB"), veces_(camaraIngenua.mib, camaraNuestra.mib));

    const Medida paso = medir({ QStringLiteral("paso"), camara }, veces, false);
    const Medida pasoIngenuo = medir({ QStringLiteral("paso-ingenuo"), camara }, veces, false);
    fila(QStringLiteral("card step, camera photo"), cifra(paso.ms, " ms"),
        cifra(pasoIngenuo.ms, " ms"), veces_(pasoIngenuo.ms, paso.ms));

    filasDeChat(QDir(dir.path()), veces, fila, veces_);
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
    if (argumentos.value(0) == u"--veces")
        veces = qMax(1, argumentos.value(1).toInt());
    return padre(veces);
}
