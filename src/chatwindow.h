// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHATWINDOW_H
#define CHATWINDOW_H

#include "paginasconversacion.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QTextFormat>

class Usuario;

QT_BEGIN_NAMESPACE
namespace Ui {
class ChatWindow;
}
QT_END_NAMESPACE

// How the transcript draws its paragraphs: the form's own formats, and the day lines'.
struct EstiloDeTranscripcion
{
    QTextBlockFormat parrafo;
    QTextCharFormat texto;
    QTextBlockFormat dia;
    QTextCharFormat textoDia;
    QString nombreOtro; // whom the messages not one's own are from
};

// The chat with one matched student: replays the pair's conversation file and
// appends every message sent to it. Which messages it shows, a page at a time as the user
// scrolls, is PaginasDeConversacion's to say; the window draws the rows it is told.
class ChatWindow : public QDialog
{
    Q_OBJECT

public:
    // The records belong to the main window's list of profiles, which outlives
    // every chat window; they are read, never copied or changed.
    ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent = nullptr);
    ~ChatWindow() override;

    QString archivo() const { return m_archivoChat; }
    // The message typed and not sent yet.
    QString borrador() const;
    void ponerBorrador(const QString &texto);

    static constexpr qsizetype mensajesPorPagina = PaginasDeConversacion::mensajesPorPagina;
    static constexpr qsizetype mensajesEnLaTranscripcion
        = PaginasDeConversacion::mensajesEnLaTranscripcion;

    // Appends one message to those shown; `hora` is the time it shows, now by default. It
    // goes at the transcript's end, or waits below it while the user reads older messages.
    void agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora = QDateTime());
    // Whether older messages than those in the transcript are left, in the file or here.
    bool quedanMensajesAnteriores() const { return m_paginas.quedanAnteriores(); }
    // Whether newer messages than those in the transcript are left, taken from its end
    // as the user scrolled up.
    bool quedanMensajesSiguientes() const { return m_paginas.quedanSiguientes(); }
    // How many messages the window has read from its file or been given.
    qsizetype mensajesLeidos() const { return qsizetype(m_paginas.leidos()); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private slots:
    void on_btnEnviar_clicked();
    // Stored with the time `hora`, or now when none is given.
    void guardarMensaje(const QString &mensaje, bool esPropio, const QDateTime &hora = QDateTime());

private:
    QString nombreArchivoChat() const;
    void cargarHistorial();
    void irAlPrincipio();
    void irAlFinal();
    void escribirPendientes();
    void noGuardados(const QList<qint64> &numeros, const QString &causa);
    void avisarNoGuardado(const QString &causa);
    void reescribirMensaje(qint64 numero);

    Ui::ChatWindow *ui;
    const Usuario *m_usuarioPropio;
    const Usuario *m_usuarioChat;
    QString m_archivoChat;
    PaginasDeConversacion m_paginas;
    EstiloDeTranscripcion m_estilo;
    bool m_enElFinal = false; // the transcript is scrolled to its end
    // Messages sent while another program held the file, in order, each with its line:
    // written one after the other off the GUI thread, the first one being written.
    QList<std::pair<qint64, QByteArray>> m_pendientes;
    bool m_escribiendo = false;
};

#endif
