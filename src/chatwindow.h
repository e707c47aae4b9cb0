// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHATWINDOW_H
#define CHATWINDOW_H

#include "conversacion.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QString>
#include <QTextFormat>

#include <memory>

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

    // Appends one line to the transcript; `hora` is the time it shows, now by default.
    void agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora = QDateTime());
    // Whether older stored messages than those in the transcript are left.
    bool quedanMensajesAnteriores() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private slots:
    void on_btnEnviar_clicked();
    void guardarMensaje(const QString &mensaje, bool esPropio);

private:
    QString nombreArchivoChat() const;
    void nombrarParaLectoresDePantalla();
    void cargarHistorial();
    void mostrarPaginaAnterior();
    void prepararTranscripcion();
    void insertarMensajes(const QList<MensajeGuardado> &mensajes, bool alPrincipio);
    // Turns the day lines on when these messages need them (one is not of today). True
    // when that leaves the messages shown so far, all of one day, without their day's line.
    bool empezarLineasDeDia(const QList<MensajeGuardado> &mensajes);
    // The day line of the first day shown, put above everything.
    void ponerLineaDelPrimerDia();
    void escribirMensaje(
        QTextCursor &cursor, const QString &texto, bool esPropio, const QDateTime &hora) const;
    void escribirDia(QTextCursor &cursor, const QDate &dia) const;

    Ui::ChatWindow *ui;
    const Usuario *usuarioPropio;
    const Usuario *usuarioChat;
    QString archivoChat;
    QFile archivoHistorial;
    std::unique_ptr<LectorDesdeElFinal> historial;
    bool enElFinal = false; // the transcript is scrolled to its end
    QTextBlockFormat formatoParrafo;
    QTextCharFormat formatoTexto;
    QTextBlockFormat formatoDia;
    QTextCharFormat formatoTextoDia;
    QDate primerDia; // of the first and last messages shown that have a time stamp
    QDate ultimoDia;
    bool conLineasDeDia = false;
};

#endif
