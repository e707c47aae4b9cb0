// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APOYO_H
#define APOYO_H

#include "conversacion.h"
#include "datosdeprueba.h"
#include "jpeg.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTextEdit;

// A modal box as the user saw it.
struct CajaVista
{
    QString titulo;
    QString texto;
    QString padre; // object name of the box's parent window
    QStringList otrasVisibles; // object names of the other visible top-level windows
    QStringList botones; // the buttons' texts, in the box's order
    QRect geometria; // where it was on the screen
};

// Answers every modal message box from a timer, the way a user would press Ok,
// and remembers what each one said. Other modal dialogs go to `alAbrirDialogo`.
class RespondedorModales : public QObject
{
    Q_OBJECT
public:
    explicit RespondedorModales(QObject *parent = nullptr);
    ~RespondedorModales() override;

    QList<CajaVista> cajas;
    // Runs while a message box is still open, before Ok is pressed.
    std::function<void(const CajaVista &)> alVerCaja;
    // The button pressed when the box has it; the first button otherwise.
    QMessageBox::StandardButton respuesta = QMessageBox::NoButton;
    std::function<void(QWidget *)> alAbrirDialogo;

    QStringList titulos() const;
    QStringList textos() const;

private:
    void revisar();
    QTimer m_timer;
    QPointer<QWidget> m_ultimoDialogo;
};

// Collects every message written to Qt's log while it lives.
class CapturaLog
{
public:
    CapturaLog();
    ~CapturaLog();
    QStringList mensajes() const;
};

// A fresh temporary folder as the working directory, where the conversation files
// go; the previous working directory comes back before the folder is removed.
class DirectorioDeTrabajo : public QTemporaryDir
{
public:
    DirectorioDeTrabajo();
    ~DirectorioDeTrabajo();
    bool isValid() const { return m_enUso; }

private:
    QString m_previo;
    bool m_enUso = false;
};

// While it lives, no file of this process can grow past `bytes` bytes: a write that would
// goes in as far as the limit and then fails, as on a full disk. (Unix only; as root too.)
class LimiteDeTamano
{
public:
    explicit LimiteDeTamano(qint64 bytes);
    ~LimiteDeTamano();
    bool isValid() const { return m_enUso; }

private:
    bool m_enUso = false;
    qint64 m_previo = 0;
};

// HOME points at a fresh temporary folder while it lives, so each test starts with an empty
// application data folder (Qt's test locations are under HOME). Every test process already
// runs in test mode with a temporary HOME of its own: nothing reaches the real user's folders.
class CasaTemporal : public QTemporaryDir
{
public:
    CasaTemporal();
    ~CasaTemporal();

private:
    QByteArray m_previa;
};

#ifdef Q_OS_WIN
// Holds a file open and shared with nobody, as a spreadsheet holds the file it edits: no
// other program opens it until this is gone.
class ArchivoBloqueado
{
public:
    explicit ArchivoBloqueado(const QString &ruta);
    ~ArchivoBloqueado();
    ArchivoBloqueado(const ArchivoBloqueado &) = delete;
    ArchivoBloqueado &operator=(const ArchivoBloqueado &) = delete;
    bool isValid() const;

private:
    void *m_manejador;
};
#endif

// A fresh, empty cache folder (where the thumbnails go) while it lives: the program's own
// generic cache location under a CasaTemporal. path() is that cache folder.
class CacheTemporal
{
public:
    CacheTemporal();
    bool isValid() const { return m_casa.isValid(); }
    QString path() const { return m_raiz; }
    QString filePath(const QString &nombre) const { return m_raiz + u'/' + nombre; }
    // The folder of the thumbnails a card uses on an ordinary screen (the offscreen one).
    QString miniaturas() const { return filePath(QStringLiteral("thumbnails/large")); }

private:
    CasaTemporal m_casa;
    QString m_raiz;
};

// The object names of the visible top-level windows but `salvo`: what a test left open.
QStringList ventanasVisibles(const QWidget *salvo = nullptr);

// The line end a message gets in its conversation file, which is written in text mode:
// CR LF on Windows.
#ifdef Q_OS_WIN
inline const QByteArray finDeLinea = "\r\n";
#else
inline const QByteArray finDeLinea = "\n";
#endif

QByteArray leerArchivo(const QString &ruta);
void escribirArchivo(const QString &ruta, const QByteArray &contenido);
#ifdef Q_OS_UNIX
// What a hostile case puts in `ruta`'s place: "link" a symbolic link to `enlazado`,
// "dangling" one to `colgante` (which is not there), "zero" one to /dev/zero, "fifo" a named
// pipe, "device" a character device (root alone may make one). False when it could not.
bool plantarEnSuLugar(
    const QString &ruta, const QString &causa, const QString &enlazado, const QString &colgante);
#endif

// One stored line as a send writes it, for the message `texto`, without its line end.
QRegularExpression lineaGuardada(const QString &texto);
// The messages' texts, in order.
QStringList textosDe(const QList<MensajeGuardado> &mensajes);

// The base of the tests that make windows or files: each test function runs in a fresh
// temporary working directory (m_dir, where the conversation files go) under a fresh HOME
// (m_casa, where the decisions go), and must leave no window open. A test that prepares
// more defines its own init() and calls this one first.
class PruebaAislada : public QObject
{
    Q_OBJECT
protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<DirectorioDeTrabajo> m_dir;
    std::unique_ptr<CasaTemporal> m_casa;
};

// A window's parts by object name; null when it has none of that name and type.
template <typename T> T *hijo(const QWidget &ventana, const char *nombre)
{
    return ventana.findChild<T *>(QString::fromLatin1(nombre));
}
QLabel *etiqueta(const QWidget &ventana, const char *nombre);
QPushButton *boton(const QWidget &ventana, const char *nombre);
QTextEdit *texto(const QWidget &ventana, const char *nombre);
QAction *accion(const QWidget &ventana, const char *nombre);
// A chat window's transcript (txtChat).
QTextEdit *transcripcion(const QWidget &chat);
// The text of the button, else of the label, of that name.
QString textoDe(const QWidget &ventana, const char *nombre);

// Clicks the button of that name, as the user does.
void clic(const QWidget &ventana, const char *nombre);
// Writes `mensaje` into a chat window's message box and clicks Enviar.
void enviar(const QWidget &chat, const QString &mensaje);
// Shows the window and waits until it is the active one; false when it never is.
bool mostrarActiva(QWidget &ventana);

#endif
