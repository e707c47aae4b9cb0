// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHATWINDOW_H
#define CHATWINDOW_H

#include "archivocompartido.h"
#include "paginasconversacion.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QTextFormat>

#include <memory>

class Anunciador;
class CarpetasCompartidas;
class QLabel;
class QPushButton;
class SeguidorDeArchivo;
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
    // `carpetas` says which folder the pair shares, and outlives the window; without it
    // the window reads and writes its own, in the application's data folder.
    ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat,
        CarpetasCompartidas *carpetas, QWidget *parent = nullptr);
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

    // The folder the pair shares, empty when it shares none; and whether it can be reached.
    QString carpetaCompartida() const;
    bool carpetaAlcanzable() const;
    // Starts sharing the conversation in `carpeta` (what "Compartir conversación…" does
    // once a folder is chosen), or ends it. False when the choice could not be kept.
    bool compartirEn(const QString &carpeta);
    void dejarDeCompartir();
    // How far the other's file has been read, kept as the read state when the chat closes.
    MarcaDeLectura marcaDeLectura() const;

signals:
    // A message of the other's arrived while the window was open.
    void mensajeRecibido(const QString &texto);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private slots:
    void on_btnEnviar_clicked();
    // Stored with the time `hora`, or now when none is given.
    void guardarMensaje(const QString &mensaje, bool esPropio, const QDateTime &hora = QDateTime());

private:
    QString nombreArchivoChat() const;
    void confirmarEnvio(bool guardado);
    void cargarHistorial();
    // The shared conversation: the row under the header, the folder followed, the pages of
    // both files merged, and what arrives.
    void prepararCompartir();
    void mostrarCompartir();
    void seguirCarpeta();
    PaginasDeConversacion paginasDeLaConversacion();
    PaginasDeConversacion paginasDeLaMezcla() const;
    void recargarTranscripcion(bool releerArchivos);
    void recibirMensajes(const QList<MensajeCompartido> &mensajes);
    bool guardarLinea(const QByteArray &linea, QString *causa);
    void anotarEnviado(const QByteArray &linea);
    void compartirEnviado(const QByteArray &linea);
    QString rutaCompartidaPropia() const;
    void elegirCarpeta();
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
    Anunciador *m_anunciador = nullptr; // confirms a message sent, or not saved
    std::unique_ptr<CarpetasCompartidas> m_carpetasPropias;
    CarpetasCompartidas *m_carpetas = nullptr;
    SeguidorDeArchivo *m_seguidor = nullptr; // while the pair shares a folder
    // The shared conversation as shown, in the merge order, and the messages of each file
    // it merges: what an arrival is merged with when it does not go at the end.
    QList<MensajeCompartido> m_mezcla;
    QList<MensajeCompartido> m_propios;
    QList<MensajeCompartido> m_delOtro;
    bool m_mostrandoMezcla = false;
    QLabel *m_lineaCompartida = nullptr;
    QPushButton *m_botonCompartir = nullptr;
    QPushButton *m_botonDejar = nullptr;
    // Messages sent while another program held the file, in order, each with its line:
    // written one after the other off the GUI thread, the first one being written.
    QList<std::pair<qint64, QByteArray>> m_pendientes;
    bool m_escribiendo = false;
};

#endif
