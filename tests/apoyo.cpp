// SPDX-License-Identifier: GPL-3.0-or-later
#include "apoyo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>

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

void RespondedorModales::revisar()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    auto *caja = qobject_cast<QMessageBox *>(modal);
    if (!caja) {
        // Other dialogs are handed over once; the test decides what to do with them.
        if (modal != m_ultimoDialogo && alAbrirDialogo) {
            m_ultimoDialogo = modal;
            alAbrirDialogo(modal);
        }
        return;
    }
    CajaVista vista;
    vista.titulo = caja->windowTitle();
    vista.texto = caja->text();
    vista.padre = caja->parentWidget() ? caja->parentWidget()->window()->objectName() : QString();
    vista.otrasVisibles = ventanasVisibles(caja);
    cajas.append(vista);
    if (alVerCaja)
        alVerCaja(vista);
    const QList<QAbstractButton *> botones = caja->buttons();
    if (!botones.isEmpty())
        botones.first()->click();
    else
        caja->reject();
}

namespace {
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
    m_enUso = QTemporaryDir::isValid() && QDir::setCurrent(path());
}

DirectorioDeTrabajo::~DirectorioDeTrabajo()
{
    QDir::setCurrent(m_previo);
}

CacheTemporal::CacheTemporal()
    : m_previa(qgetenv("XDG_CACHE_HOME"))
    , m_habia(qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
{
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path()));
}

CacheTemporal::~CacheTemporal()
{
    if (m_habia)
        qputenv("XDG_CACHE_HOME", m_previa);
    else
        qunsetenv("XDG_CACHE_HOME");
}

QStringList ventanasVisibles(const QWidget *salvo)
{
    QStringList nombres;
    for (QWidget *ventana : QApplication::topLevelWidgets()) {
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
