// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHATWINDOW_H
#define CHATWINDOW_H

#include "conversacion.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QString>
#include <QTextFormat>

#include <deque>
#include <memory>

class Anunciador;
class QTextBlock;
class QTextCursor;
class Usuario;

QT_BEGIN_NAMESPACE
namespace Ui {
class ChatWindow;
}
QT_END_NAMESPACE

// The chat with one matched student: replays the pair's conversation file and
// appends every message sent to it. A long history opens on its latest messages; older
// ones come a page at a time as the user scrolls to the top.
class ChatWindow : public QDialog
{
    Q_OBJECT

public:
    // The records belong to the main window's list of profiles, which outlives
    // every chat window; they are read, never copied or changed.
    ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent = nullptr);
    ~ChatWindow() override;

    QString archivo() const { return archivoChat; }
    // The message typed and not sent yet.
    QString borrador() const;
    void ponerBorrador(const QString &texto);

    // How many stored messages the window shows at first, and adds each time the user
    // reaches the top of the transcript.
    static constexpr qsizetype mensajesPorPagina = 200;
    // How many messages the transcript holds at most, save while text is selected in it.
    // Past that, a page added at one end takes as many from the other, kept here and shown
    // again when the user scrolls back: laying out a page costs in proportion to the
    // paragraphs below it.
    static constexpr qsizetype mensajesEnLaTranscripcion = 10 * mensajesPorPagina;

    // Appends one message to those shown; `hora` is the time it shows, now by default. It
    // goes at the transcript's end, or waits below it while the user reads older messages.
    void agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora = QDateTime());
    // Whether older messages than those in the transcript are left, in the file or here.
    bool quedanMensajesAnteriores() const;
    // Whether newer messages than those in the transcript are left, taken from its end
    // as the user scrolled up.
    bool quedanMensajesSiguientes() const;
    // How many messages the window has read from its file or been given.
    qsizetype mensajesLeidos() const { return qsizetype(mensajes.size()); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private slots:
    void on_btnEnviar_clicked();
    void guardarMensaje(const QString &mensaje, bool esPropio);

private:
    // A message as the transcript shows it.
    struct Mensaje
    {
        bool esPropio = false;
        QDate dia; // invalid when it has no time stamp: it heads no day
        QDateTime hora; // the time it shows, the reading's for one without a time stamp
        QString texto;
    };

    QString nombreArchivoChat() const;
    void nombrarParaLectoresDePantalla();
    void confirmarEnvio(bool guardado);
    void cargarHistorial();
    void mostrarPaginaAnterior();
    void mostrarPaginaSiguiente();
    void prepararTranscripcion();
    void guardarLeidos(const QList<MensajeGuardado> &leidos, bool alPrincipio);
    void insertarMensajes(qsizetype desde, qsizetype hasta, bool alPrincipio);
    qsizetype mensajesDeMas() const;
    void quitarDelFinal(qsizetype cuantos);
    void quitarDelPrincipio(qsizetype cuantos);
    QDate primerDiaMostrado() const;
    QDate ultimoDiaMostrado() const;
    void escribirMensaje(QTextCursor &cursor, const Mensaje &mensaje) const;
    void escribirDia(QTextCursor &cursor, const QDate &dia) const;
    void ponerLineaDeDia(QTextCursor &cursor, const QTextBlock &bloque, const QDate &dia) const;

    Ui::ChatWindow *ui;
    const Usuario *usuarioPropio;
    const Usuario *usuarioChat;
    QString archivoChat;
    QFile archivoHistorial;
    std::unique_ptr<LectorDesdeElFinal> historial;
    // Every message read or given, in order; the transcript shows those from
    // primeroMostrado up to, not including, finMostrado.
    std::deque<Mensaje> mensajes;
    qsizetype primeroMostrado = 0;
    qsizetype finMostrado = 0;
    bool enElFinal = false; // the transcript is scrolled to its end
    QTextBlockFormat formatoParrafo;
    QTextCharFormat formatoTexto;
    QTextBlockFormat formatoDia;
    QTextCharFormat formatoTextoDia;
    bool conLineasDeDia = false;
    Anunciador *m_anunciador = nullptr; // confirms a message sent, or not saved
};

#endif
