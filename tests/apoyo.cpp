// SPDX-License-Identifier: GPL-3.0-or-later
#include "apoyo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Keeps the tests isolated and unattended. A start-up function turns on Qt's test mode and gives
// the process a temporary HOME; PruebaAislada then sets up a fresh working directory and HOME
// around each test function and checks afterwards that no window stays visible. The scoped objects
// change process-wide state, such as the directory, HOME, log handler or file size limit, and put
// the previous value back when destroyed, so they must be destroyed in reverse order of creation
// when two of a kind nest. Modal boxes are answered from a timer, and the last helpers drive
// widgets found by object name.
RespondedorModales::RespondedorModales(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &RespondedorModales::revisar);
    m_timer.start();
}

RespondedorModales::~RespondedorModales() = default;

QStringList RespondedorModales::titulos() const
{
    QStringList lista;
    for (const CajaVista &caja : cajas)
        lista << caja.titulo;
    return lista;
}

QStringList RespondedorModales::textos() const
{
    QStringList lista;
    for (const CajaVista &caja : cajas)
        lista << caja.texto;
    return lista;
}

// Handles one modal widget per tick. The timer keeps firing inside the nested event loop of a
// modal exec(), so a box gets answered while the test's own call is still blocked in it.
void RespondedorModales::revisar()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    auto *caja = qobject_cast<QMessageBox *>(modal);
    if (!caja) {
        // Other dialogs are handed over once; the test decides what to do with them.
        if (modal != m_ultimoDialogo && alAbrirDialogo) {
            // Noted before the callback, since the dialog stays open over many ticks and must not
            // be handed over again. The QPointer turns null when the dialog is deleted, so a later
            // dialog at the same address still counts as new.
            m_ultimoDialogo = modal;
            alAbrirDialogo(modal);
        }
        return;
    }
    // Everything is copied out of the box before a button is clicked, because the click ends the
    // box and its owner may then destroy it.
    CajaVista vista;
    vista.titulo = caja->windowTitle();
    vista.texto = caja->text();
    // The box's parent may be an inner widget; window() climbs to its top-level window. A box
    // without a parent leaves the name empty.
    vista.padre = caja->parentWidget() ? caja->parentWidget()->window()->objectName() : QString();
    vista.otrasVisibles = ventanasVisibles(caja);
    vista.geometria = caja->frameGeometry();
    const QList<QAbstractButton *> botones = caja->buttons();
    for (QAbstractButton *boton : botones)
        vista.botones << boton->text();
    cajas.append(vista);
    if (alVerCaja)
        alVerCaja(vista);
    // With the default NoButton this lookup gives null, so the first button is clicked. A box with
    // no buttons is rejected, so that its modal loop still ends.
    if (QAbstractButton *elegido = caja->button(respuesta))
        elegido->click();
    else if (!botones.isEmpty())
        botones.first()->click();
    else
        caja->reject();
}

namespace {
// Qt takes a plain function as message handler, so what it collects lives here and not in
// CapturaLog. The mutex is needed because any thread may log.
QMutex mutexLog;
QStringList mensajesLog;
QtMessageHandler manejadorPrevio = nullptr;

void guardarMensajeLog(QtMsgType, const QMessageLogContext &, const QString &mensaje)
{
    QMutexLocker bloqueo(&mutexLog);
    mensajesLog.append(mensaje);
}
}

CapturaLog::CapturaLog()
{
    QMutexLocker bloqueo(&mutexLog);
    mensajesLog.clear();
    manejadorPrevio = qInstallMessageHandler(guardarMensajeLog);
}

CapturaLog::~CapturaLog()
{
    qInstallMessageHandler(manejadorPrevio);
}

QStringList CapturaLog::mensajes() const
{
    QMutexLocker bloqueo(&mutexLog);
    return mensajesLog;
}

DirectorioDeTrabajo::DirectorioDeTrabajo()
    : m_previo(QDir::currentPath())
{
    // The base class's check is named in full because this class hides it with its own isValid(),
    // which is true only if the folder was made and also entered.
    m_enUso = QTemporaryDir::isValid() && QDir::setCurrent(path());
}

DirectorioDeTrabajo::~DirectorioDeTrabajo()
{
    // The base class removes the folder after this body, so the process has already left it by
    // then.
    QDir::setCurrent(m_previo);
}

#ifdef Q_OS_UNIX
// The signal a write past the limit raises would end the process; ignored, the write fails.
LimiteDeTamano::LimiteDeTamano(qint64 bytes)
{
    struct rlimit limite;
    if (::getrlimit(RLIMIT_FSIZE, &limite) != 0)
        return;
    // An unlimited value survives the round trip: with a 64-bit unsigned rlim_t whose
    // RLIM_INFINITY is all ones, it is kept as -1 and cast back to the same bits.
    m_previo = qint64(limite.rlim_cur);
    // Only the soft limit changes. The hard one stays as read, which lets the destructor raise the
    // soft limit again without privileges.
    limite.rlim_cur = rlim_t(bytes);
    std::signal(SIGXFSZ, SIG_IGN);
    m_enUso = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
}

LimiteDeTamano::~LimiteDeTamano()
{
    struct rlimit limite;
    if (m_enUso && ::getrlimit(RLIMIT_FSIZE, &limite) == 0) {
        limite.rlim_cur = rlim_t(m_previo);
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
}
#else
LimiteDeTamano::LimiteDeTamano(qint64) { }
LimiteDeTamano::~LimiteDeTamano() { }
#endif

namespace {
// Qt's test locations for this test program: under HOME on Unix, but on Windows under the
// user's AppData whatever HOME says, so they are emptied as well.
void vaciarCarpetasDePrueba()
{
    // Outside test mode these locations are the user's real folders, and the loop below deletes
    // them.
    Q_ASSERT(QStandardPaths::isTestModeEnabled());
    for (const auto lugar : { QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation,
             QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation }) {
        // A test may have left a file where the folder goes.
        const QString ruta = QStandardPaths::writableLocation(lugar);
        if (QFileInfo(ruta).isDir())
            QDir(ruta).removeRecursively();
        else
            QFile::remove(ruta);
    }
}
}

CasaTemporal::CasaTemporal()
    : m_previa(qgetenv("HOME"))
{
    if (isValid())
        qputenv("HOME", path().toLocal8Bit());
    // Comes after HOME is changed, because on Unix the locations are worked out from it.
    vaciarCarpetasDePrueba();
}

CasaTemporal::~CasaTemporal()
{
    // Must run while HOME still names the temporary folder; afterwards the paths would resolve
    // under the previous HOME.
    vaciarCarpetasDePrueba();
    qputenv("HOME", m_previa);
}

#ifdef Q_OS_WIN
ArchivoBloqueado::ArchivoBloqueado(const QString &ruta)
    : m_manejador(CreateFileW(
        reinterpret_cast<const wchar_t *>(
            QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()).utf16()),
        GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{ }

ArchivoBloqueado::~ArchivoBloqueado()
{
    if (isValid())
        CloseHandle(m_manejador);
}

bool ArchivoBloqueado::isValid() const
{
    return m_manejador != INVALID_HANDLE_VALUE;
}
#endif

// m_casa is declared before m_raiz, so HOME is already the temporary one when this path is worked
// out.
CacheTemporal::CacheTemporal()
    : m_raiz(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
{
    QDir().mkpath(m_raiz);
}

QStringList ventanasVisibles(const QWidget *salvo)
{
    QStringList nombres;
    for (QWidget *ventana : QApplication::topLevelWidgets()) {
        // A visible window without an object name adds an empty string, so it still makes the list
        // non-empty.
        if (ventana != salvo && ventana->isVisible())
            nombres << ventana->objectName();
    }
    return nombres;
}

QByteArray leerArchivo(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

void escribirArchivo(const QString &ruta, const QByteArray &contenido)
{
    QFile archivo(ruta);
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        archivo.write(contenido);
}

#ifdef Q_OS_UNIX
bool plantarEnSuLugar(
    const QString &ruta, const QString &causa, const QString &enlazado, const QString &colgante)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    if (causa == u"link")
        return QFile::link(enlazado, ruta);
    if (causa == u"dangling")
        return QFile::link(colgante, ruta);
    if (causa == u"zero")
        return QFile::link(QStringLiteral("/dev/zero"), ruta);
    if (causa == u"fifo")
        return ::mkfifo(nombre.constData(), 0600) == 0;
    // An unknown cause gives false without calling mknod.
    return causa == u"device" && ::mknod(nombre.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
#endif

QRegularExpression lineaGuardada(const QString &texto)
{
    // The text is escaped so that its punctuation is literal: "a.b" matches only a stored "a.b",
    // not "axb".
    return QRegularExpression(QStringLiteral("^YO\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\|")
        + QRegularExpression::escape(texto) + QStringLiteral("$"));
}

QStringList textosDe(const QList<MensajeGuardado> &mensajes)
{
    QStringList textos;
    for (const MensajeGuardado &mensaje : mensajes)
        textos << mensaje.texto;
    return textos;
}

void PruebaAislada::init()
{
    m_dir = std::make_unique<DirectorioDeTrabajo>();
    QVERIFY(m_dir->isValid());
    m_casa = std::make_unique<CasaTemporal>();
    QVERIFY(m_casa->isValid());
}

void PruebaAislada::cleanup()
{
    m_dir.reset();
    m_casa.reset();
    // Retries while events are processed, which gives windows closed with a deferred deletion time
    // to go.
    QTRY_COMPARE(ventanasVisibles(), QStringList());
}

QLabel *etiqueta(const QWidget &ventana, const char *nombre)
{
    return hijo<QLabel>(ventana, nombre);
}

QPushButton *boton(const QWidget &ventana, const char *nombre)
{
    return hijo<QPushButton>(ventana, nombre);
}

QTextEdit *texto(const QWidget &ventana, const char *nombre)
{
    return hijo<QTextEdit>(ventana, nombre);
}

QAction *accion(const QWidget &ventana, const char *nombre)
{
    return hijo<QAction>(ventana, nombre);
}

QTextEdit *transcripcion(const QWidget &chat)
{
    return texto(chat, "txtChat");
}

// A button or a label of that name must exist, since the label is used without a null check.
QString textoDe(const QWidget &ventana, const char *nombre)
{
    if (QPushButton *elBoton = boton(ventana, nombre))
        return elBoton->text();
    return etiqueta(ventana, nombre)->text();
}

void clic(const QWidget &ventana, const char *nombre)
{
    QTest::mouseClick(boton(ventana, nombre), Qt::LeftButton);
}

void enviar(const QWidget &chat, const QString &mensaje)
{
    texto(chat, "txtMensaje")->setPlainText(mensaje);
    clic(chat, "btnEnviar");
}

bool mostrarActiva(QWidget &ventana)
{
    ventana.show();
    ventana.activateWindow();
    return QTest::qWaitForWindowActive(&ventana);
}

namespace {
// Before any test runs: decisions, thumbnails and settings go to Qt's test locations,
// under a HOME of this process's own, never into the real user's folders or desktop.
void aislarDeLaCarpetaDelUsuario()
{
    QStandardPaths::setTestModeEnabled(true);
    // Static, so that the folder lasts until the process exits instead of being removed on return.
    static QTemporaryDir casa;
    qputenv("HOME", casa.path().toLocal8Bit());
#ifndef Q_OS_WIN
    // No session bus: a test's message notice never shows on the desktop of whoever runs it.
    // A test that needs a bus starts one of its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + casa.path().toLocal8Bit() + "/sin-bus");
#endif
#ifdef Q_OS_WIN
    // There they are the user's AppData ones, which outlive the run.
    vaciarCarpetasDePrueba();
#endif
}
}
// Runs when the QCoreApplication is constructed, so a test program gets the isolation just by
// linking this code.
Q_COREAPP_STARTUP_FUNCTION(aislarDeLaCarpetaDelUsuario)
