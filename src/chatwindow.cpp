#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "conversacion.h"
#include "usuario.h"

#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>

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

void ChatWindow::cargarHistorial()
{
    QFile archivo(archivoChat);
    if (!archivo.open(QIODevice::ReadOnly))
        return;
    const QByteArray contenido = archivo.readAll();
    archivo.close();
    for (const MensajeGuardado &mensaje : leerConversacion(contenido))
        agregarMensaje(mensaje.texto, mensaje.esPropio, mensaje.hora);
}

void ChatWindow::agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora)
{
    const QDateTime mostrada = hora.isValid() ? hora : QDateTime::currentDateTime();
    const QString remitente = esPropio ? QStringLiteral("Tú") : usuarioChat->nombre();
    // Markup in a message is rendered; its line breaks must show as such too.
    QString cuerpo = texto;
    cuerpo.replace(u'\n', QStringLiteral("<br>"));
    const QString linea = QStringLiteral("[%1] %2: %3")
                                  .arg(mostrada.toString(QStringLiteral("hh:mm")), remitente, cuerpo);
    const QString color = esPropio ? QStringLiteral("blue") : QStringLiteral("green");
    ui->txtChat->append(QStringLiteral("<span style='color:%1;'>").arg(color) + linea
                        + QStringLiteral("</span>"));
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
    const QByteArray linea =
            lineaConversacion(esPropio, QDateTime::currentDateTime(), mensaje).toUtf8();
    QFile archivo(archivoChat);
    bool guardado = archivo.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text);
    if (guardado) {
        // A line torn by a crash has no line end; the next message must not join it.
        QByteArray separador;
        if (archivo.size() > 0 && archivo.seek(archivo.size() - 1) && archivo.read(1) != "\n")
            separador = "\n";
        archivo.seek(archivo.size());
        const QByteArray datos = separador + linea;
        guardado = archivo.write(datos) == datos.size() && archivo.flush();
        archivo.close();
        guardado = guardado && archivo.error() == QFileDevice::NoError;
    }
    if (!guardado) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("No se pudo guardar el mensaje en el archivo: ")
                                     + archivoChat);
    }
}
