// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "conversacion.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ChatWindow::ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ChatWindow)
    , usuarioPropio(usuarioPropio)
    , usuarioChat(usuarioChat)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Chat con ") + usuarioChat->nombre());
    resize(500, 400);
    ui->labelNombre->setText(QStringLiteral("Chat con: ") + usuarioChat->nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuarioChat->carrera());
    archivoChat = nombreArchivoChat();
    cargarHistorial();
    ui->txtMensaje->installEventFilter(this);
}

// Only the form goes here: when the main window closes first, the records
// these pointers name are already gone.
ChatWindow::~ChatWindow()
{
    delete ui;
}

QString ChatWindow::nombreArchivoChat() const
{
    return ::nombreArchivoChat(usuarioPropio->nombre(), usuarioChat->nombre());
}

bool ChatWindow::quedanMensajesAnteriores() const
{
    return historial && !historial->alPrincipio();
}

// The file stays open while the window lives: older pages are read from it as the user
// scrolls up, and only as far back as they go.
void ChatWindow::cargarHistorial()
{
    archivoHistorial.setFileName(archivoChat);
    if (!archivoHistorial.open(QIODevice::ReadOnly))
        return;
    historial = std::make_unique<LectorDesdeElFinal>(&archivoHistorial);
    insertarMensajes(historial->anteriores(mensajesPorPagina), false);

    // The view stays at the end while the window is laid out and shown, until the user
    // scrolls away from it.
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    barra->setValue(barra->maximum());
    enElFinal = true;
    connect(barra, &QScrollBar::valueChanged, this, [this, barra](int valor) {
        enElFinal = valor == barra->maximum();
        if (valor == barra->minimum())
            mostrarPaginaAnterior();
    });
    connect(barra, &QScrollBar::rangeChanged, this, [this, barra](int minimo, int maximo) {
        if (enElFinal)
            barra->setValue(maximo);
        // A transcript too short to scroll gets no scroll to the top: fill it until it does.
        if (minimo == maximo)
            mostrarPaginaAnterior();
    });
}

// The page goes in above what is shown, and the view moves down by its height, so the
// message the user is reading stays where it was.
void ChatWindow::mostrarPaginaAnterior()
{
    if (!quedanMensajesAnteriores())
        return;
    const QList<MensajeGuardado> pagina = historial->anteriores(mensajesPorPagina);

    QTextDocument *documento = ui->txtChat->document();
    QAbstractTextDocumentLayout *disposicion = documento->documentLayout();
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    const int valor = barra->value();
    const qreal arribaAntes = disposicion->blockBoundingRect(documento->firstBlock()).top();
    const int largoAntes = documento->characterCount();
    insertarMensajes(pagina, true);
    const QTextBlock antiguoPrimero
        = documento->findBlock(documento->characterCount() - largoAntes);
    const qreal arribaDespues = disposicion->blockBoundingRect(antiguoPrimero).top();
    barra->setValue(valor + qRound(arribaDespues - arribaAntes));
}

QString ChatWindow::lineaTranscripcion(
    const QString &texto, bool esPropio, const QDateTime &hora) const
{
    const QDateTime mostrada = hora.isValid() ? hora : QDateTime::currentDateTime();
    const QString remitente = esPropio ? QStringLiteral("Tú") : usuarioChat->nombre();
    // Markup in a message is rendered; its line breaks must show as such too.
    QString cuerpo = texto;
    cuerpo.replace(u'\n', QStringLiteral("<br>"));
    const QString linea = QStringLiteral("[%1] %2: %3")
                              .arg(mostrada.toString(QStringLiteral("hh:mm")), remitente, cuerpo);
    const QString color = esPropio ? QStringLiteral("blue") : QStringLiteral("green");
    return QStringLiteral("<span style='color:%1;'>").arg(color) + linea
        + QStringLiteral("</span>");
}

void ChatWindow::agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora)
{
    ui->txtChat->append(lineaTranscripcion(texto, esPropio, hora));
}

// Many messages in one edit, laid out once. Each becomes a paragraph of its own with the
// block and character format the text edit's append gives it, so the transcript reads the
// same as one built by agregarMensaje.
void ChatWindow::insertarMensajes(const QList<MensajeGuardado> &mensajes, bool alPrincipio)
{
    if (mensajes.isEmpty())
        return;
    QTextDocument *documento = ui->txtChat->document();
    const QTextCursor cursorEdicion = ui->txtChat->textCursor();
    const QTextBlockFormat formatoBloque = cursorEdicion.blockFormat();
    const QTextCharFormat formatoCaracter = cursorEdicion.charFormat();
    QTextCursor cursor(documento);
    cursor.beginEditBlock();
    if (alPrincipio) {
        cursor.movePosition(QTextCursor::Start);
        for (const MensajeGuardado &mensaje : mensajes) {
            cursor.setCharFormat(formatoCaracter);
            cursor.insertHtml(lineaTranscripcion(mensaje.texto, mensaje.esPropio, mensaje.hora));
            cursor.insertBlock(formatoBloque, formatoCaracter);
        }
    } else {
        cursor.movePosition(QTextCursor::End);
        for (const MensajeGuardado &mensaje : mensajes) {
            if (documento->isEmpty())
                cursor.setCharFormat(formatoCaracter);
            else
                cursor.insertBlock(formatoBloque, formatoCaracter);
            cursor.insertHtml(lineaTranscripcion(mensaje.texto, mensaje.esPropio, mensaje.hora));
        }
    }
    cursor.endEditBlock();
}

// Ctrl+Enter sends as a click on "Enviar" does; a plain Enter still breaks the
// line, the field being a multi-line one.
bool ChatWindow::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == ui->txtMensaje && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            ui->btnEnviar->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void ChatWindow::on_btnEnviar_clicked()
{
    const QString texto = ui->txtMensaje->toPlainText().trimmed();
    if (texto.isEmpty())
        return;
    agregarMensaje(texto, true);
    guardarMensaje(texto, true);
    ui->txtMensaje->clear();
}

void ChatWindow::guardarMensaje(const QString &mensaje, bool esPropio)
{
    const QByteArray linea
        = lineaConversacion(esPropio, QDateTime::currentDateTime(), mensaje).toUtf8();
    QFile archivo(archivoChat);
    // Read access is only for a look at the last byte: a file we may write but not read
    // still takes the message.
    const bool legible = archivo.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text);
    bool guardado
        = legible || archivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    if (guardado) {
        // A line torn by a crash has no line end; the next message must not join it.
        QByteArray separador;
        if (legible && archivo.size() > 0 && archivo.seek(archivo.size() - 1)
            && archivo.read(1) != "\n")
            separador = "\n";
        archivo.seek(archivo.size());
        const QByteArray datos = separador + linea;
        guardado = archivo.write(datos) == datos.size() && archivo.flush();
        archivo.close();
        guardado = guardado && archivo.error() == QFileDevice::NoError;
    }
    if (!guardado) {
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("No se pudo guardar el mensaje en el archivo: ") + archivoChat);
    }
}
