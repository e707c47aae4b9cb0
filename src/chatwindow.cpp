#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "conversacion.h"
#include "usuario.h"

#include <QFile>
#include <QMessageBox>
#include <QScrollBar>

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

    // A chat opens at its latest message, and while the user has not scrolled away from
    // the end, the end stays in view as the transcript grows: laid out once the window
    // has its size (a long one bit by bit), narrowed, or longer by a message.
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this,
        [this, barra](int valor) { seguirFinal = valor == barra->maximum(); });
    connect(barra, &QScrollBar::rangeChanged, this, [this, barra](int, int maximo) {
        if (seguirFinal)
            barra->setValue(maximo);
    });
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
